#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageWriter.h>

#include <ImfForward.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ov {

/// Writes an image as an OpenEXR scanline file: float, half and unsigned
/// 32-bit samples as they are (or all as half when forced), other element
/// types normalised to float. Channels are named Y, R G B, R G B A or
/// Chan00, Chan01, ... by count. Errors of the OpenEXR library pass through
/// as its exceptions; a file is replaced only once completely written.
///
/// Derived writers may override the four-argument writeOutput to add header
/// attributes or change the windows: it is called for every write and calls
/// the base version to write the pixels.
class OV_IMAGE_IO_EXPORT ImageWriterOpenEXR : public ImageWriter {
public:
    /// OpenEXR's compression codes, written into the header as they are.
    enum class Compression {
        None = 0,
        RLE = 1,
        ZIPS = 2, ///< zlib, one scanline per block
        ZIP = 3, ///< zlib, 16 scanlines per block
        PIZ = 4,
        PXR24 = 5,
        B44 = 6,
        B44A = 7,
        DWAA = 8,
        DWAB = 9,
    };

    ImageWriterOpenEXR();
    virtual ~ImageWriterOpenEXR();

    /// Replaces the content of `bytes` with the file; format must be Exr.
    bool writeImage(
        const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format) override;
    /// Throws std::runtime_error "Cannot open file <path>" when the file
    /// cannot be created.
    bool writeImage(
        const ImageBase& image, const std::filesystem::path& path, ImageFormat format) override;

    virtual void setForceWritingAsHalf(bool force);
    virtual bool isWritingAsHalfForced() const;
    /// The compression of later writes (ZIP by default).
    void setCompression(Compression compression);

protected:
    /// Adds one channel per name (in channel order; at most one per image
    /// channel) to the header and writes the pixels to the stream.
    virtual bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ImageBase& image,
        const std::vector<std::string>& channelNames);
    /// writeOutput with the default colour channel names.
    virtual bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ImageBase& image);

    /// With colour names: "Y"; "R", "G", "B"; "R", "G", "B", "A" for 1, 3, 4
    /// channels. Otherwise "Chan00", "Chan01", ...
    static std::vector<std::string> getDefaultChannelNames(std::size_t channels, bool colourNames);

private:
    bool m_forceHalf = false;
    Compression m_compression = Compression::ZIP;
};

} // namespace ov
