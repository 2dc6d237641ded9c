#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageWriter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov {

/// Writes images in the library's bit-packed raw format, version 3: 8-bit
/// and 16-bit images as they are, any other element type normalised to
/// 16 bits. Every row is packed at the smallest depth that holds it.
/// Failures after the checks throw std::runtime_error; a file is replaced
/// only once it is completely written.
class OV_IMAGE_IO_EXPORT ImageWriterBPR : public ImageWriter {
public:
    using Metadata = std::vector<std::pair<std::string, std::string>>;
    /// Byte sink of a write (a file or a byte vector).
    class Writer;

    ImageWriterBPR();
    virtual ~ImageWriterBPR();

    /// Appends one file to `bytes`; format must be Bpr.
    bool writeImage(
        const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format) override;
    bool writeImage(
        const ImageBase& image, const std::filesystem::path& path, ImageFormat format) override;

    /// The header's bits per pixel for later writes (default: 8 for 8-bit
    /// images, else 16). Values above 16 give files no reader accepts.
    virtual void setBitsPerPixel(std::uint64_t bitsPerPixel);
    virtual void setMetadata(Metadata metadata);
    /// One name per channel; an empty list means the default names.
    virtual void setChannelNames(std::vector<std::string> names);

protected:
    /// "L"; "R", "G", "B"; "R", "G", "B", "A"; else "0000", "0001", ...
    static std::vector<std::string> getDefaultChannelNames(std::uint64_t channels);

private:
    void write(const ImageBase& image, Writer& sink) const;

    std::optional<std::uint64_t> m_bitsPerPixel;
    std::vector<std::string> m_channelNames;
    Metadata m_metadata;
};

} // namespace ov
