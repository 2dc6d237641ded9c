/*
 * Reads a comma-separated text such as "sRGB,E" as primaries with an optional white point. The
 * pieces may come in either order, and the first match of each kind wins.
 */
#include <lumf/resource/ColorSpaceString.h>

#include "ColorSpecLog.h"

#include <miravel/utils/SplitString.h>

#include <ov/color/NamedColorimetry.h>
#include <ov/color/RGBConversion.h>

#include <locale>
#include <stdexcept>

namespace lumf::resource {

namespace {

// A piece made of white space alone becomes an empty string.
std::string trimmed(const std::string& piece)
{
    const std::locale locale;
    std::size_t begin = 0;
    std::size_t end = piece.size();
    while (begin < end && std::isspace(piece[begin], locale))
        ++begin;
    while (end > begin && std::isspace(piece[end - 1], locale))
        --end;
    return piece.substr(begin, end - begin);
}

} // namespace

std::optional<TrichromaticSpace> parseColorSpaceString(const std::string& text, bool strict)
{
    std::vector<std::string> pieces = MIRAVEL::utils::splitString(text, ",");
    for (std::string& piece : pieces)
        piece = trimmed(piece);

    std::optional<ov::Primaries> primaries;
    std::string primariesName;
    std::optional<ov::Chromaticity> whitePoint;
    for (const std::string& piece : pieces) {
        if (!primaries) {
            primaries = ov::primaries::from_name(piece);
            if (primaries)
                primariesName = piece;
        }
        if (!whitePoint)
            whitePoint = ov::whitepoint::from_name(piece);
    }
    // Primaries are required; a white point alone does not define a space.
    if (!primaries)
        return std::nullopt;

    // Counts the pieces that should have been used. "sRGB,foo" has two where one is expected, so
    // strict parsing fails, while otherwise a warning is logged and sRGB is used.
    const std::size_t expectedPieces = whitePoint ? 2 : 1;
    if (pieces.size() != expectedPieces) {
        if (strict)
            return std::nullopt;
        detail::logWarning(
            "Unknown/invalid sub-strings in color space string '" + text + "' ignored.");
    }

    if (whitePoint)
        return TrichromaticSpace::fromPrimaries(*primaries, *whitePoint);
    // Without a white point the named colour space supplies its own; a name it rejects gives no
    // result and no exception.
    try {
        return TrichromaticSpace::fromColorSpace(ov::ColorSpace::fromName(primariesName));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace lumf::resource
