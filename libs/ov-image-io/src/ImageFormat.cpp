/*
 * Translates between image formats and file extensions in both directions. The directions are not
 * symmetric: several extensions lead to one format, while formats such as Ico and Tif have an
 * extension but are not recognised by it. Input without a match gives an empty string or Unknown.
 */
#include <ov/imageio/ImageFormat.h>

#include <algorithm>
#include <array>
#include <locale>
#include <string_view>

namespace ov {

namespace {

struct ExtensionMapping {
    std::string_view extension;
    ImageFormat format;
};

// Searched in this order; the first extension of each format is not
// necessarily the one getExtensionForFormat gives.
constexpr std::array<ExtensionMapping, 12> recognisedExtensions { {
    { ".png", ImageFormat::Png },
    { ".jpg", ImageFormat::Jpg },
    { ".jpeg", ImageFormat::Jpg },
    { ".jpe", ImageFormat::Jpg },
    { ".jif", ImageFormat::Jpg },
    { ".jfif", ImageFormat::Jpg },
    { ".jfi", ImageFormat::Jpg },
    { ".bmp", ImageFormat::Bmp },
    { ".dib", ImageFormat::Bmp },
    { ".exr", ImageFormat::Exr },
    { ".hdr", ImageFormat::Hdr },
    { ".bpr", ImageFormat::Bpr },
} };

// Folds case with the global C++ locale. The sizes are compared first because std::equal reads as
// many characters of b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    const std::locale locale;
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&locale](char x, char y) {
               return std::toupper(x, locale) == std::toupper(y, locale);
           });
}

} // namespace

std::string getExtensionForFormat(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return ".bmp";
    case ImageFormat::Png:
        return ".png";
    case ImageFormat::Jpg:
        return ".jpg";
    case ImageFormat::Exr:
        return ".exr";
    case ImageFormat::Hdr:
        return ".hdr";
    case ImageFormat::Bpr:
        return ".bpr";
    case ImageFormat::Ico:
        return ".ico";
    case ImageFormat::Tif:
        return ".tif";
    case ImageFormat::Psd:
        return ".psd";
    case ImageFormat::Gif:
        return ".gif";
    case ImageFormat::Webp:
        return ".webp";
    case ImageFormat::Jp2:
        return ".jp2";
    // Unknown ends here too, so callers can receive an empty extension.
    default:
        return {};
    }
}

ImageFormat getFormatFromExtension(const std::filesystem::path& path)
{
    // Only the part from the last dot counts: "a.tar.PNG" gives ".PNG", which matches ".png",
    // while a file named just ".png" has no extension and gives Unknown.
    const std::string extension = path.extension().string();
    if (extension.empty())
        return ImageFormat::Unknown;
    for (const ExtensionMapping& mapping : recognisedExtensions)
        if (equalsIgnoringCase(extension, mapping.extension))
            return mapping.format;
    return ImageFormat::Unknown;
}

} // namespace ov
