#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageReader.h>

#include <ImfForward.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov {

/// Reads an OpenEXR image into an Image<unsigned int>, Image<half> or
/// Image<float> (the file's common channel type, float when types differ, or
/// the forced type). Channels are ordered colour first (see
/// getChannelNames); the chromaticities attribute gives the primaries and
/// white point. Every failure throws ImageFileReadError (a
/// std::runtime_error of the image file family): errors of the OpenEXR
/// library as "Failed to read the OpenEXR header (or pixels) of <file>:
/// <their text>", with the library's exception nested; header sizes that
/// the data cannot back are refused before anything is allocated.
///
/// Derived readers may override readInput to read further header
/// attributes: it is called for every read and calls the base version for
/// the pixels. One thread at a time per reader.
class OV_IMAGE_IO_EXPORT ImageReaderOpenEXR : public ImageReader {
public:
    ImageReaderOpenEXR();
    virtual ~ImageReaderOpenEXR();
    ImageReaderOpenEXR(const ImageReaderOpenEXR&) = delete;
    ImageReaderOpenEXR& operator=(const ImageReaderOpenEXR&) = delete;

    /// Throws ImageFileReadError "Cannot open file <path>" when the file
    /// does not open; the reader is then unchanged.
    bool readFile(const std::filesystem::path& path) override;
    bool readMemory(const std::uint8_t* data, std::size_t size) override;
    std::unique_ptr<ImageBase> releaseImage() override;
    /// Always true.
    bool isImageLinearized() const override;
    std::optional<Primaries> getPrimaries() const override;
    std::optional<Chromaticity> getWhitePoint() const override;

    // The two forcings share one setting: the later call with true wins; a
    // call with false drops that forcing if it is the one set.
    virtual void setForceReadingAsHalf(bool force);
    virtual bool isReadingAsHalfForced() const;
    virtual void setForceReadingAsFloat(bool force);
    virtual bool isReadingAsFloatForced() const;

    /// The ordered channel names of the last header read: the image's
    /// channels, in order.
    std::vector<std::string> getChannelNames() const;

protected:
    /// Reads the header and all pixels of `input`: stores the channel names,
    /// primaries and white point, then returns the image, or empty for a
    /// channel type that has no image type.
    virtual std::unique_ptr<ImageBase> readInput(Imf::InputFile& input);

private:
    enum class ForcedType { Half, Float };

    bool readStream(Imf::IStream& stream, std::uint64_t size, const std::string& sourceName);

    std::optional<ForcedType> m_forcedType;
    std::vector<std::string> m_channelNames;
    std::optional<Primaries> m_primaries;
    std::optional<Chromaticity> m_whitePoint;
    std::unique_ptr<ImageBase> m_image;
    /// Set while a stream is read: refuses, before the pixels are allocated, a file that
    /// stores fewer chunks than its window needs. Run after the header has been taken.
    std::function<void()> m_checkChunksStored;
};

} // namespace ov
