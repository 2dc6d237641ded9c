/*
 * Creates colour spaces from fixed definitions, from names and from RGB to XYZ matrices, and
 * compares or names existing ones. A colour space here is three primaries and a white point, all
 * as xy chromaticities, so the overall scale of a matrix is lost on the way in. The names read and
 * written have the form "primaries,whitepoint".
 */
#include <ov/color/ColorSpace.h>

#include <ov/color/ColorDataError.h>
#include <ov/color/NamedColorimetry.h>

#include "NameTables.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace ov {

namespace {

// Picks the row by position, as XYZ() does with row 0, so reordering the primaries table changes
// what these factories return.
const Primaries& sRGBPrimaries()
{
    return name_tables::primaries()[1].value;
}

// Returns at least one token, even for empty text, which is why fromName may read tokens[0]
// unchecked. Empty tokens are kept: "a,,b" gives "a", "" and "b". The views point into the
// caller's text.
std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    std::vector<std::string_view> tokens;
    for (;;) {
        const auto comma = text.find(',');
        tokens.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return tokens;
        text.remove_prefix(comma + 1);
    }
}

std::string quoted(std::string_view token)
{
    return "\"" + std::string(token) + "\"";
}

// Projects an XYZ column to xy by first dividing by Y: (0.5, 0.25, 0.25) becomes Xs = 2 and Zs =
// 1, hence x = 2 / 4 = 0.5 and y = 1 / 4 = 0.25. A Y near zero cannot be divided by, so X is
// returned as it is with y = 0; the columns of the identity matrix give (1, 0), (0, 1) and (0, 0).
Chromaticity primaryFromColumn(float X, float Y, float Z)
{
    constexpr float tiny = 1e-6f;
    const float s = std::abs(Y) > tiny ? Y : 1.0f;
    const float Xs = X / s, Zs = Z / s;
    if (std::abs(Y / s) > tiny)
        return { Xs / (Xs + Zs + 1.0f), 1.0f / (Xs + Zs + 1.0f) };
    return { Xs, 0.0f };
}

template <typename Compare>
bool allCoordinates(const ColorSpace& a, const ColorSpace& b, Compare compare)
{
    for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < 2; ++i)
            if (!compare(a.primaries[p][i], b.primaries[p][i]))
                return false;
    return compare(a.whitePoint[0], b.whitePoint[0]) && compare(a.whitePoint[1], b.whitePoint[1]);
}

} // namespace

ColorSpace ColorSpace::XYZ()
{
    using name_tables::oneThird;
    return { name_tables::primaries()[0].value, { oneThird, oneThird } };
}

ColorSpace ColorSpace::sRGB_D65()
{
    return { sRGBPrimaries(), { 0.3127f, 0.3290f } };
}

ColorSpace ColorSpace::sRGB_EqualEnergy()
{
    using name_tables::oneThird;
    return { sRGBPrimaries(), { oneThird, oneThird } };
}

ColorSpace ColorSpace::fromName(std::string_view name)
{
    const std::vector<std::string_view> tokens = splitAtCommas(name);
    const std::string_view primariesName = tokens[0];
    const name_tables::PrimariesRow* row = nullptr;
    for (const auto& candidate : name_tables::primaries())
        if (name_tables::namesMatch(candidate.name, primariesName)) {
            row = &candidate;
            break;
        }
    if (!row)
        throw ColorDataErrorOf<std::runtime_error>("Unknown color space " + quoted(primariesName));

    // Only a name without a comma gets the row's default white point; "name," asks for a white
    // point with an empty name. Tokens after the second are ignored.
    const std::string_view whiteName = tokens.size() == 1 ? row->defaultWhitePoint : tokens[1];
    const auto white = whitepoint::from_name(whiteName);
    if (!white)
        throw ColorDataErrorOf<std::runtime_error>("Unknown white point " + quoted(whiteName));
    return { row->value, *white };
}

ColorSpace ColorSpace::fromMatrixToXYZ(const ColorMatrix& M)
{
    ColorSpace space;
    for (std::size_t c = 0; c < 3; ++c)
        space.primaries[c] = primaryFromColumn(M(0, c), M(1, c), M(2, c));
    // The white is the matrix applied to RGB (1, 1, 1), which is the sum of each row.
    const float Xw = M(0, 0) + M(0, 1) + M(0, 2);
    const float Yw = M(1, 0) + M(1, 1) + M(1, 2);
    const float Zw = M(2, 0) + M(2, 1) + M(2, 2);
    const float sum = Xw + Yw + Zw;
    space.whitePoint = { Xw / sum, Yw / sum };
    return space;
}

std::optional<std::string> ColorSpace::getName() const
{
    const auto primariesName = primaries::get_name(primaries);
    const auto whiteName = whitepoint::get_name(whitePoint);
    // Both halves need a name, because a partial name would not identify the space.
    if (!primariesName || !whiteName)
        return std::nullopt;
    return *primariesName + "," + *whiteName;
}

bool ColorSpace::operator==(const ColorSpace& other) const
{
    return allCoordinates(*this, other, [](float a, float b) { return a == b; });
}

bool fuzzy_equal(const ColorSpace& a, const ColorSpace& b, float resolution)
{
    // Half a step of the resolution: 1000 gives a tolerance of 0.0005. The comparison is strict,
    // so a difference of exactly the tolerance counts as unequal.
    const float tolerance = 0.5f / resolution;
    return allCoordinates(
        a, b, [tolerance](float x, float y) { return std::abs(x - y) < tolerance; });
}

} // namespace ov
