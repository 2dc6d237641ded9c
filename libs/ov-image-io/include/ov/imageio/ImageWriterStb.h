#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageWriter.h>

namespace ov {

/// Writes BMP, PNG, JPEG (quality 80) and Radiance HDR through
/// stb_image_write, for images of 1 to 4 channels. BMP, PNG and JPEG are
/// written from 8-bit samples (other element types are normalised to 0 to
/// 255), HDR from float samples, negative ones (and NaN) written as 0. PNG data is deflated at
/// level 9. A failed write gives false; a file is replaced only once completely written.
class OV_IMAGE_IO_EXPORT ImageWriterStb final : public ImageWriter {
public:
    /// Byte sink of a write (a file or a byte vector).
    class Writer;

    ImageWriterStb();
    ~ImageWriterStb();

    /// Appends the encoded image to `bytes`.
    bool writeImage(
        const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format) override;
    bool writeImage(
        const ImageBase& image, const std::filesystem::path& path, ImageFormat format) override;
};

} // namespace ov
