#pragma once

#include <ov/image/ImageFwd.h>
#include <ov/imageio/Export.h>
#include <ov/imageio/ImageFormat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ov {

/// Writes images in the formats of one family. Every writer refuses (returns
/// false, writing nothing) formats that are not its own, empty images and
/// images whose depth is not 1. A file is written to a temporary file in
/// the target folder and renamed over the target once complete, so a failed
/// write leaves an existing file as it was. Concrete writers are owned and
/// destroyed through their own type; this interface has no virtual
/// destructor.
class OV_IMAGE_IO_EXPORT ImageWriter {
public:
    /// Writes the image into `bytes` in `format` (FromExtension is never a
    /// writer's own format here); true when the whole image was written.
    virtual bool writeImage(
        const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format)
        = 0;
    /// Writes the image to the file at `path` in `format`; FromExtension takes
    /// the format from the path's extension. True only once the file is
    /// completely written and in place.
    virtual bool writeImage(
        const ImageBase& image, const std::filesystem::path& path, ImageFormat format)
        = 0;

protected:
    ImageWriter() = default;
    ImageWriter(const ImageWriter&) = default;
    ImageWriter& operator=(const ImageWriter&) = default;
    ~ImageWriter() = default;
};

} // namespace ov
