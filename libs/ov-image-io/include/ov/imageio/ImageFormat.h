#pragma once

#include <ov/imageio/Export.h>

#include <filesystem>
#include <string>

namespace ov {

/// Image file formats known by name. Writers take one to say what to write;
/// readers recognise formats by content and never use it.
enum class ImageFormat : int {
    FromExtension = 0, ///< writers with a path take the format from its extension
    Bmp = 1,
    Png = 2,
    Jpg = 3,
    Exr = 4,
    Hdr = 5,
    Bpr = 6,
    Ico = 7, ///< Ico to Jp2: an extension is known, but there is no writer
    Tif = 8,
    Psd = 9,
    Gif = 10,
    Webp = 11,
    Jp2 = 12,
    Unknown = 13,
};

/// The lower-case extension with its leading dot (".png"); empty for
/// FromExtension, Unknown and values outside the enumeration.
OV_IMAGE_IO_EXPORT std::string getExtensionForFormat(ImageFormat format);

/// The format that a path's extension names, compared case-insensitively
/// (".jpeg" and ".JPG" give Jpg); Unknown for any other extension and for a
/// path without one. Only formats with a writer are recognised.
OV_IMAGE_IO_EXPORT ImageFormat getFormatFromExtension(const std::filesystem::path& path);

} // namespace ov
