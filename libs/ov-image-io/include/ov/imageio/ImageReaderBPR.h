#pragma once

#include <ov/imageio/Export.h>
#include <ov/imageio/ImageReader.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov {

/// Reads the library's bit-packed raw images (versions 1 to 3) into an
/// Image<unsigned char>, Image<unsigned short> or, when forced, an
/// Image<float> scaled to [0, 1]. Besides the pixels it reports the file's
/// bits per pixel, channel names and metadata. Every failure throws
/// ImageFileReadError (a std::runtime_error of the image file family);
/// sizes in the header are checked against the data that follows before
/// anything is allocated. One thread at a time.
class OV_IMAGE_IO_EXPORT ImageReaderBPR final : public ImageReader {
public:
    /// The element type a read produces when forced.
    enum class ForcedReadingType { Byte = 0, SixteenBit = 1, NormRangeFloat = 2 };
    /// Metadata entries (key, value) in file order; keys may repeat.
    using Metadata = std::vector<std::pair<std::string, std::string>>;
    /// Byte source of a read (a file or a memory block).
    class Reader;

    ImageReaderBPR();
    ~ImageReaderBPR();

    /// Throws ImageFileReadError when the file cannot be opened or is not a
    /// readable image of this format.
    bool readFile(const std::filesystem::path& path) override;
    bool readMemory(const std::uint8_t* data, std::size_t size) override;
    std::unique_ptr<ImageBase> releaseImage() override;
    /// Always true.
    bool isImageLinearized() const override;

    /// Significant bits per sample of the last read; empty after a
    /// normalised float read.
    virtual std::optional<std::uint64_t> getBitsPerPixel() const;
    /// Metadata of the last header read.
    virtual const Metadata& getMetadata() const;
    /// Channel names of the last header read.
    virtual const std::vector<std::string>& getChannelNames() const;

    // The three forcings share one setting: the last call with true wins; a
    // call with false drops that forcing if it is the one set.
    virtual void setForceReadingAsByte(bool force);
    virtual bool isReadingAsByteForced() const;
    virtual void setForceReadingAs16Bit(bool force);
    virtual bool isReadingAs16BitForced() const;
    virtual void setForceReadingAsNormRangeFloat(bool force);
    virtual bool isReadingAsNormRangeFloatForced() const;

private:
    void setForcedType(ForcedReadingType type, bool force);
    bool isForced(ForcedReadingType type) const;
    bool readFrom(Reader& source);
    void readHeader(
        Reader& source, std::uint32_t& width, std::uint32_t& height, std::uint32_t& channels);
    void readChannelNames(Reader& source, std::uint32_t channels);
    void readMetadata(Reader& source);

    std::unique_ptr<ImageBase> m_image;
    std::optional<ForcedReadingType> m_forcedType;
    std::optional<std::uint64_t> m_bitsPerPixel;
    std::uint64_t m_version = 0;
    std::vector<std::string> m_channelNames;
    Metadata m_metadata;
};

} // namespace ov
