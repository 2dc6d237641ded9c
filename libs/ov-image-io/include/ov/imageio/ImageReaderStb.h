#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageReader.h>

#include <memory>
#include <string>

namespace ov {

/// Reads the common formats that stb_image decodes (PNG, JPEG, BMP, TGA, the
/// first frame of GIF, the composite of PSD, Radiance HDR, Softimage PIC,
/// binary PNM), recognised by content. Gives Image<unsigned char>, or
/// Image<unsigned short> for 16-bit PNG, PSD and PNM, or Image<float> for
/// HDR, with the file's own channel count (1 grey, 2 grey and alpha, 3 RGB,
/// 4 RGBA). Unknown or damaged data, and headers declaring more pixels than
/// the data can encode, give false, and getFailureText() tells why. Data
/// that ends where stb skips ahead throws ImageFileReadError (a
/// std::runtime_error) "unexpected end of file" from a file, "unexpected
/// end of data" from memory; the read is then over, stb's buffers freed.
class OV_IMAGE_IO_EXPORT ImageReaderStb final : public ImageReader {
public:
    /// Byte source of a read (a file or a memory block).
    class Reader;

    ImageReaderStb();
    ~ImageReaderStb();

    bool readFile(const std::filesystem::path& path) override;
    bool readMemory(const std::uint8_t* data, std::size_t size) override;
    std::unique_ptr<ImageBase> releaseImage() override;
    /// True while the held image came from a Radiance HDR file.
    bool isImageLinearized() const override;
    /// Why the last read failed (returned false or threw); empty after a
    /// read that gave an image.
    const std::string& getFailureText() const;

private:
    bool load(Reader& source);
    bool fail(std::string text);

    std::unique_ptr<ImageBase> m_image;
    bool m_linearized = false;
    std::string m_failureText;
};

} // namespace ov
