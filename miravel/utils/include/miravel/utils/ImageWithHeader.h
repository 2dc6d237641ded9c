#pragma once

#include <miravel/utils/ImageHeader.h>

#include <ov/image/Image.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>

#include <filesystem>
#include <optional>

namespace MIRAVEL::utils {

/// An OpenEXR reader that also collects the header into an ImageHeader
/// while it reads the pixels. One thread at a time.
class ImageWithHeaderReaderOpenEXR : public ov::ImageReaderOpenEXR {
public:
    /// True installs a fresh default header (header reading on); false
    /// removes it.
    void setReadHeader(bool read);
    const std::optional<ImageHeader>& header() const noexcept { return m_header; }
    std::optional<ImageHeader>& header() noexcept { return m_header; }

protected:
    std::unique_ptr<ov::ImageBase> readInput(Imf::InputFile& input) override;

private:
    std::optional<ImageHeader> m_header;
};

/// An OpenEXR writer that puts an ImageHeader back into the file: channel
/// names, windows, typed attributes, pixel size, chromaticities. Throws
/// std::runtime_error "number of channels and names not identical" when the
/// header's names do not fit the image.
class ImageWithHeaderWriterOpenEXR : public ov::ImageWriterOpenEXR {
public:
    void setHeader(const ImageHeader& header) { m_header = header; }

protected:
    using ov::ImageWriterOpenEXR::writeOutput;
    bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ov::ImageBase& image,
        const std::vector<std::string>& channelNames) override;

private:
    std::optional<ImageHeader> m_header;
};

/// Reads an OpenEXR picture as float (or half) samples, with its header when
/// `header` is given. False when no image of that type results; the image
/// and header then keep their contents. Throws std::runtime_error "Cannot
/// open file <path>" and passes the OpenEXR library's exceptions.
bool readImageWithHeader(
    const std::filesystem::path& path, ov::Image<float>& image, ImageHeader* header);
bool readImageWithHeader(
    const std::filesystem::path& path, ov::Image<Imath::half>& image, ImageHeader* header);

/// Whether the file starts with the OpenEXR signature, whatever its name
/// says; false when it cannot be read. Such files are for the readers
/// above, which check their headers before the OpenEXR library reads them:
/// the FreeImage loaders refuse them.
bool hasOpenExrSignature(const std::filesystem::path& path);

/// Writes the image with the header's description (as halves when
/// `storedAsHalf`), ZIP-compressed or uncompressed. False for an empty
/// image. Throws std::runtime_error "Saving 3D textures using OpenEXR is not
/// supported yet" for depth above 1, "number of channels and names not
/// identical", "Cannot open file <path>".
bool writeImageWithHeader(const std::filesystem::path& path, const ov::Image<float>& image,
    const ImageHeader& header, bool compress);
bool writeImageWithHeader(const std::filesystem::path& path, const ov::ImageBase& image,
    const ImageHeader& header, bool compress);

} // namespace MIRAVEL::utils
