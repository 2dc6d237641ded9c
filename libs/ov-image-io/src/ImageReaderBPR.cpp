/*
 * Decodes BPR images from a file or from memory through one path, readFrom, which works on either
 * kind of Reader. The source is consumed strictly in order: header, channel names, metadata for
 * versions above 1, then pixels. The pixel section is passed over twice, first by
 * checkPixelDataAvailable to prove that the data exists, then by readBprPixels to unpack it into
 * an Image whose sample type follows from the bit depth or the forced type. Malformed input is
 * reported by exceptions, and the result waits in m_image until releaseImage hands it over.
 */
#include <ov/imageio/ImageFileError.h>

#include <ov/imageio/ImageReaderBPR.h>

#include "BprByteSource.h"
#include "BprPacking.h"

#include <ov/image/Image.h>

#include <algorithm>
#include <bit>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace ov {

namespace {

/// An image may hold this many samples however little pixel data it has:
/// an all-zero image costs 4 bytes per row.
constexpr std::uint64_t samplesWithoutData = std::uint64_t { 1 } << 26;
/// Beyond that, at most this many samples per byte of pixel data.
constexpr std::uint64_t samplesPerDataByte = 256;

std::string scanlineLabel(std::uint64_t row)
{
    return "scanline " + std::to_string(row);
}

[[noreturn]] void throwUnsupportedDepth(const std::string& label, std::uint64_t depth)
{
    throw ImageFileReadError(
        label + " has unsupported packed value bit depth " + std::to_string(depth));
}

// Depths come from the file, from its header or from the word in front of a scanline, so each one
// passes through here before it is used to read or unpack anything.
std::uint64_t packedBytesOrThrow(
    std::uint64_t sampleCount, std::uint64_t depth, const std::string& label)
{
    const std::optional<std::uint64_t> bytes = bpr::packedByteCount(sampleCount, depth);
    if (!bytes)
        throwUnsupportedDepth(label, depth);
    return *bytes;
}

/// Runs `readRow` for one row of a version-3 file, reporting any failure as
/// a read error of that row.
template <typename ReadRow> void inScanline(std::uint64_t row, ReadRow&& readRow)
{
    try {
        readRow(scanlineLabel(row));
    } catch (const std::exception& e) {
        // Both passes over the pixels go through here, so a bad row gives the same message whether
        // the check or the real read finds it.
        throw ImageFileReadError("Read error in scanline " + std::to_string(row) + ": " + e.what());
    }
}

/// Unpacked 16-bit values to the sample type of the image being read.
template <typename T> struct SampleConverter;

// Keeps the top 8 bits on the header's scale: a 10-bit image uses shift 2, so 1023 becomes 255 and
// 512 becomes 128. The shift follows the header's depth, not the depth a scanline happens to be
// packed with.
template <> struct SampleConverter<std::uint8_t> {
    unsigned shift = 0;
    std::uint8_t operator()(std::uint16_t v) const { return static_cast<std::uint8_t>(v >> shift); }
};

template <> struct SampleConverter<std::uint16_t> {
    std::uint16_t operator()(std::uint16_t v) const { return v; }
};

template <> struct SampleConverter<float> {
    double factor = 1.0;
    float operator()(std::uint16_t v) const { return static_cast<float>(v * factor); }
};

/// Unpacks the runs of one image into its sample buffer, one run after the
/// other, through one buffer sized for the longest run. 16-bit runs of a
/// 16-bit image are the samples themselves and go straight into the image.
template <typename T> class PackedValueReader {
public:
    PackedValueReader(ImageReaderBPR::Reader& source, T* output, std::size_t runLength,
        SampleConverter<T> convert)
        : m_source(source)
        , m_output(output)
        , m_runLength(runLength)
        , m_convert(convert)
    {
    }

    // Reads the next run and moves m_output past it, so rows must be read in storage order with
    // one call each. The depth may change from call to call; the run length may not.
    void readValues(std::uint64_t depth, const std::string& label)
    {
        const std::uint64_t bytes = packedBytesOrThrow(m_runLength, depth, label);
        if constexpr (std::is_same_v<T,
                          std::uint16_t> && std::endian::native == std::endian::little) {
            if (depth == 16) {
                m_source.readExactly(m_output, static_cast<std::size_t>(bytes), label);
                m_output += m_runLength;
                return;
            }
        }
        // Allocated by the first run that needs unpacking and reused after that; an image read
        // wholly by the direct path above never allocates it.
        if (!m_buffer) // a whole-image run is as large as the image: see LargeBlock.h
            m_buffer = makeLargeArrayForOverwrite<std::uint8_t>(2 * m_runLength);
        m_source.readExactly(m_buffer.get(), static_cast<std::size_t>(bytes), label);
        T* out = m_output;
        const SampleConverter<T> convert = m_convert;
        bpr::unpackSamples(m_buffer.get(), m_runLength, static_cast<std::uint32_t>(depth),
            [out, convert](std::size_t i, std::uint16_t v) { out[i] = convert(v); });
        m_output += m_runLength;
    }

private:
    ImageReaderBPR::Reader& m_source;
    T* m_output;
    std::size_t m_runLength;
    LargeArray<std::uint8_t> m_buffer;
    SampleConverter<T> m_convert;
};

struct PixelLayout {
    std::uint64_t version;
    std::uint64_t bitsPerPixel;
    std::uint64_t width;
    std::uint64_t height;
    std::uint64_t channels;
};

/// Walks the pixel section without unpacking it, so that a header whose
/// sizes the data cannot back is refused before the image is allocated. A
/// short or malformed section fails with the error its real read would give.
/// The source is left where it was.
void checkPixelDataAvailable(ImageReaderBPR::Reader& source, const PixelLayout& layout)
{
    const std::uint64_t rowSamples = layout.width * layout.channels; // both below 2^32
    std::uint64_t samples = 0;
    if (__builtin_mul_overflow(rowSamples, layout.height, &samples))
        return; // no image can have this size: creating it fails
    const std::uint64_t start = source.position();
    std::uint64_t dataBytes = 0;
    if (layout.version <= 2) {
        dataBytes = packedBytesOrThrow(samples, layout.bitsPerPixel, "image");
        source.requireAvailable(dataBytes, "image");
    } else {
        for (std::uint64_t row = 0; row < layout.height; ++row)
            inScanline(row, [&](const std::string& label) {
                const std::uint32_t depth = source.readUInt32(label);
                const std::uint64_t bytes = packedBytesOrThrow(rowSamples, depth, label);
                source.skip(bytes, label);
                dataBytes += 4 + bytes;
            });
    }
    // Refuses small inputs that claim huge images. A version-3 image of 65536 x 65536 x 1 has 2^32
    // samples and needs at least 2^32 / 256 = 16777216 bytes; scanlines made of a bare depth word
    // would supply only 65536 * 4 = 262144.
    if (samples > samplesWithoutData && samples / samplesPerDataByte > dataBytes)
        throw ImageFileReadError("image of " + std::to_string(layout.width) + " x "
            + std::to_string(layout.height) + " pixels with " + std::to_string(layout.channels)
            + " channels is too large for " + std::to_string(dataBytes) + " bytes of pixel data");
    source.seek(start);
}

/// Creates the image and fills it from the pixel section.
template <typename T>
std::unique_ptr<ImageBase> readBprPixels(
    ImageReaderBPR::Reader& source, const PixelLayout& layout, SampleConverter<T> convert)
{
    // Every sample is unpacked into the image: its storage is not zeroed.
    auto image = std::make_unique<Image<T>>();
    image->resizeForOverwrite(ImageDimensions { layout.width, layout.height, 1, layout.channels });
    // An image without samples counts as a successful read and touches no pixel data.
    if (image->isEmpty())
        return image;

    // Up to version 2 the whole image is one packed run at the header's depth. Later versions put
    // a 32-bit depth in front of each scanline, which readUInt32 must consume before the packed
    // bytes are read.
    if (layout.version <= 2) {
        PackedValueReader<T> reader(
            source, image->getData(), static_cast<std::size_t>(image->getElementCount()), convert);
        reader.readValues(layout.bitsPerPixel, "image");
    } else {
        const auto rowSamples = static_cast<std::size_t>(layout.width * layout.channels);
        PackedValueReader<T> reader(source, image->getData(), rowSamples, convert);
        for (std::uint64_t row = 0; row < layout.height; ++row)
            inScanline(row, [&](const std::string& label) {
                reader.readValues(source.readUInt32(label), label);
            });
    }
    return image;
}

} // namespace

ImageReaderBPR::ImageReaderBPR() = default;
ImageReaderBPR::~ImageReaderBPR() = default;

bool ImageReaderBPR::readFile(const std::filesystem::path& path)
{
    detail::BprFileReader source(path);
    return readFrom(source);
}

bool ImageReaderBPR::readMemory(const std::uint8_t* data, std::size_t size)
{
    detail::BprMemoryReader source(data, size);
    return readFrom(source);
}

// Gives up ownership: a second call returns null until another read succeeds.
std::unique_ptr<ImageBase> ImageReaderBPR::releaseImage()
{
    return std::move(m_image);
}

bool ImageReaderBPR::isImageLinearized() const
{
    return true;
}

// After a read this describes the image as delivered: the header's depth for 16-bit samples, 8 for
// bytes, and no value for float.
std::optional<std::uint64_t> ImageReaderBPR::getBitsPerPixel() const
{
    return m_bitsPerPixel;
}

const ImageReaderBPR::Metadata& ImageReaderBPR::getMetadata() const
{
    return m_metadata;
}

const std::vector<std::string>& ImageReaderBPR::getChannelNames() const
{
    return m_channelNames;
}

void ImageReaderBPR::setForceReadingAsByte(bool force)
{
    setForcedType(ForcedReadingType::Byte, force);
}

bool ImageReaderBPR::isReadingAsByteForced() const
{
    return isForced(ForcedReadingType::Byte);
}

void ImageReaderBPR::setForceReadingAs16Bit(bool force)
{
    setForcedType(ForcedReadingType::SixteenBit, force);
}

bool ImageReaderBPR::isReadingAs16BitForced() const
{
    return isForced(ForcedReadingType::SixteenBit);
}

void ImageReaderBPR::setForceReadingAsNormRangeFloat(bool force)
{
    setForcedType(ForcedReadingType::NormRangeFloat, force);
}

bool ImageReaderBPR::isReadingAsNormRangeFloatForced() const
{
    return isForced(ForcedReadingType::NormRangeFloat);
}

// One forced type holds at a time, and the latest request wins. Clearing acts only on the type in
// force: after setForceReadingAsByte(true), setForceReadingAs16Bit(false) leaves bytes forced.
void ImageReaderBPR::setForcedType(ForcedReadingType type, bool force)
{
    if (force)
        m_forcedType = type;
    else if (m_forcedType == type)
        m_forcedType.reset();
}

bool ImageReaderBPR::isForced(ForcedReadingType type) const
{
    return m_forcedType == type;
}

// Reads five 32-bit words: magic, width, height, channels and bits per pixel. Sets m_version and
// m_bitsPerPixel, on which the rest of readFrom depends.
void ImageReaderBPR::readHeader(
    Reader& source, std::uint32_t& width, std::uint32_t& height, std::uint32_t& channels)
{
    std::uint8_t header[20];
    source.readExactly(header, sizeof header, "header");
    // Little-endian whatever the host's byte order: the bytes 80 07 00 00 give 0x780, which is
    // 1920.
    const auto field = [&header](int index) {
        const std::uint8_t* p = header + 4 * index;
        return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8)
            | (std::uint32_t { p[2] } << 16) | (std::uint32_t { p[3] } << 24);
    };
    switch (field(0)) {
    case bpr::magicVersion1:
        m_version = 1;
        break;
    case bpr::magicVersion2:
        m_version = 2;
        break;
    case bpr::magicVersion3:
        // With this magic the version is a word of its own behind the 20 header bytes, so it has
        // to be read here, before the channel names.
        m_version = source.readUInt32("file format version");
        break;
    default:
        throw ImageFileReadError("data is not in any known BPR format version");
    }
    width = field(1);
    height = field(2);
    channels = field(3);
    m_bitsPerPixel = field(4);
}

// All lengths come first as one table, followed by the name bytes back to back. m_channelNames is
// replaced only when every name has been read.
void ImageReaderBPR::readChannelNames(Reader& source, std::uint32_t channels)
{
    const std::uint64_t tableBytes = std::uint64_t { 4 } * channels;
    // The count is an unchecked value from the file, so the data must be shown to hold the table
    // before a vector of that size is allocated. Each name below follows the same order.
    source.requireAvailable(tableBytes, "channel name lengths");
    std::vector<std::uint8_t> lengths(static_cast<std::size_t>(tableBytes));
    source.readExactly(lengths.data(), lengths.size(), "channel name lengths");

    std::vector<std::string> names;
    names.reserve(channels);
    for (std::uint32_t i = 0; i < channels; ++i) {
        const std::uint8_t* p = lengths.data() + 4 * i;
        const std::uint32_t length = std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8)
            | (std::uint32_t { p[2] } << 16) | (std::uint32_t { p[3] } << 24);
        source.requireAvailable(length, "channel name");
        std::string name(length, '\0');
        source.readExactly(name.data(), length, "channel name");
        names.push_back(std::move(name));
    }
    m_channelNames = std::move(names);
}

// An entry is key length, value length, key bytes, value bytes. Entries keep the file's order, and
// a repeated key stays a separate entry.
void ImageReaderBPR::readMetadata(Reader& source)
{
    const std::uint32_t count = source.readUInt32("number metadata entries");
    // Entries are added as they arrive: the count alone reserves nothing.
    Metadata entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t lengths[8];
        source.readExactly(lengths, sizeof lengths, "string lengths");
        const auto length = [&lengths](int index) {
            const std::uint8_t* p = lengths + 4 * index;
            return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8)
                | (std::uint32_t { p[2] } << 16) | (std::uint32_t { p[3] } << 24);
        };
        const auto readString = [&source](std::uint32_t size, const char* label) {
            source.requireAvailable(size, label);
            std::string text(size, '\0');
            source.readExactly(text.data(), size, label);
            return text;
        };
        // Two statements fix the order: both reads advance the same source, and as arguments of
        // one call they could run in either order.
        std::string key = readString(length(0), "metadata key");
        std::string value = readString(length(1), "metadata value");
        entries.emplace_back(std::move(key), std::move(value));
    }
    m_metadata = std::move(entries);
}

// Results of an earlier read are cleared first, so when this throws, no old image is left to be
// released. It either returns true or throws.
bool ImageReaderBPR::readFrom(Reader& source)
{
    m_image.reset();
    m_bitsPerPixel.reset();
    m_channelNames.clear();
    m_metadata.clear();

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    readHeader(source, width, height, channels);
    readChannelNames(source, channels);
    if (m_version > 1)
        readMetadata(source);

    const std::uint64_t bits = *m_bitsPerPixel;
    // The shift of 1 by bits further down relies on this bound.
    if (bits > bpr::maxBitsPerPixel)
        throw ImageFileReadError(
            "image has unsupported packed value bit depth " + std::to_string(bits));

    const PixelLayout layout { m_version, bits, width, height, channels };
    if (width != 0 && height != 0 && channels != 0)
        checkPixelDataAvailable(source, layout);

    const bool eightBit = bits == 8;
    // Without a forced type only a depth of exactly 8 gives bytes; 10 bits, and also 5, give
    // 16-bit samples holding the stored values unscaled.
    switch (
        m_forcedType.value_or(eightBit ? ForcedReadingType::Byte : ForcedReadingType::SixteenBit)) {
    case ForcedReadingType::Byte:
        // A 12-bit image shifts by 4, so 4095 becomes 255. Depths below 8 are not scaled up: a
        // 5-bit 31 stays 31.
        m_image = readBprPixels<std::uint8_t>(
            source, layout, { static_cast<unsigned>(bits > 8 ? bits - 8 : 0) });
        m_bitsPerPixel = 8;
        break;
    case ForcedReadingType::SixteenBit:
        m_image = readBprPixels<std::uint16_t>(source, layout, {});
        break;
    case ForcedReadingType::NormRangeFloat: {
        // For 10 bits largest is 1023 and the factor 1/1023, so a stored 1023 reads as 1.
        const auto largest = static_cast<std::int32_t>((std::uint32_t { 1 } << bits) - 1);
        const double factor = 1.0 / static_cast<double>(static_cast<float>(largest));
        m_image = readBprPixels<float>(source, layout, { factor });
        m_bitsPerPixel.reset();
        break;
    }
    }
    return true;
}

} // namespace ov
