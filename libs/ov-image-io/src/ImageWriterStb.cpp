/*
 * Encodes single-slice images of one to four channels as BMP, PNG, JPEG or HDR through the stb
 * wrappers. Both writeImage overloads check format and image first, then give encode() a sink: the
 * caller's vector or the temporary file of a ReplacingFile. encode() converts the samples to what
 * the format takes, floats for HDR and 8 bits for the others. The file overload commits after a
 * successful encode, and reports a failed open or commit as false.
 */
#include <ov/imageio/ImageWriterStb.h>

#include "ReplacingFile.h"
#include "StbByteStreams.h"
#include "StbCodec.h"

#include <ov/image/Image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace ov {

namespace {

// On stb's scale of 1 to 100.
constexpr int jpegQuality = 80;

bool isStbFormat(ImageFormat format)
{
    return format == ImageFormat::Bmp || format == ImageFormat::Png || format == ImageFormat::Jpg
        || format == ImageFormat::Hdr;
}

bool isWritable(const ImageBase& image)
{
    // stb takes int sizes, and encode() computes the PNG row stride width * channels as int.
    // Dividing INT_MAX by the channels avoids an overflow in the check itself: 4 channels allow a
    // width of 536870911. The test for at least one channel must come before the division.
    const std::uint64_t channels = image.getChannels();
    return !image.isEmpty() && image.getDepth() == 1 && channels >= 1 && channels <= 4
        && image.getHeight() <= INT_MAX && image.getWidth() <= INT_MAX / channels;
}

std::uint8_t floatTo8Bit(float x)
{
    // The range is settled before the cast, which is undefined for values that do not fit. Adding
    // 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
    if (x > 1.0f)
        return 255;
    if (!(x >= 0.0f)) // negative, or NaN
        return 0;
    return static_cast<std::uint8_t>(static_cast<double>(x) * 255.0 + 0.5);
}

std::uint8_t sixteenTo8Bit(std::uint16_t v)
{
    // Rounds to nearest, as 65535 / 255 is 257: 128 becomes 0, 129 becomes 1 and 65535 becomes
    // 255.
    return static_cast<std::uint8_t>(v * 255.0 / 65535.0 + 0.5);
}

template <typename T, typename Convert>
Image<std::uint8_t> convertTo8Bit(const Image<T>& image, Convert convert)
{
    Image<std::uint8_t> result(image.getDimensions());
    const T* in = image.getData();
    std::uint8_t* out = result.getData();
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        out[i] = convert(in[i]);
    return result;
}

/// Samples normalised to 0 to 255: 8-bit images as they are, 16-bit ones
/// scaled, all others through float clamped to [0, 1].
const Image<std::uint8_t>& eightBitSamples(const ImageBase& image, Image<std::uint8_t>& storage)
{
    // No copy is made here, and storage stays unused. In the other cases the result refers to
    // storage, so the caller must keep both objects alive while it uses the samples.
    if (const auto* bytes = dynamic_cast<const Image<std::uint8_t>*>(&image))
        return *bytes;
    if (const auto* shorts = dynamic_cast<const Image<std::uint16_t>*>(&image))
        storage = convertTo8Bit(*shorts, sixteenTo8Bit);
    else if (const auto* floats = dynamic_cast<const Image<float>*>(&image))
        storage = convertTo8Bit(*floats, floatTo8Bit);
    else
        storage = convertTo8Bit(image.convertToFloat(ValueCast::normalize), floatTo8Bit);
    return storage;
}

bool encode(const ImageBase& image, ImageWriterStb::Writer& sink, ImageFormat format)
{
    const int width = static_cast<int>(image.getWidth());
    const int height = static_cast<int>(image.getHeight());
    const int channels = static_cast<int>(image.getChannels());
    bool encoded = false;
    if (format == ImageFormat::Hdr) {
        // A converted copy, so the replacement below leaves the caller's image alone.
        Image<float> floats = image.convertToFloat(ValueCast::normalize);
        // RGBE holds no negative values: the encoder would turn them into
        // large positive ones. NaN has no encoding either.
        float* samples = floats.getData();
        std::replace_if(
            samples, samples + floats.getElementCount(), [](float v) { return !(v >= 0.0f); },
            0.0f);
        encoded = detail::stb::writeHdr(sink, width, height, channels, floats.getData());
    } else {
        Image<std::uint8_t> storage;
        const std::uint8_t* samples = eightBitSamples(image, storage).getData();
        switch (format) {
        case ImageFormat::Bmp:
            encoded = detail::stb::writeBmp(sink, width, height, channels, samples);
            break;
        case ImageFormat::Jpg:
            encoded = detail::stb::writeJpg(sink, width, height, channels, samples, jpegQuality);
            break;
        case ImageFormat::Png: {
            // stb builds the whole PNG in memory and sets length; a null result means it failed.
            // The stride is that of rows without padding.
            int length = 0;
            const auto png = detail::stb::encodePng(
                width, height, channels, samples, width * channels, length);
            if (png) {
                sink.write(png.get(), static_cast<std::size_t>(length));
                encoded = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // stb's write callback returns nothing, so the encoder can succeed although the sink failed.
    return encoded && sink.good();
}

} // namespace

ImageWriterStb::ImageWriterStb() = default;
ImageWriterStb::~ImageWriterStb() = default;

bool ImageWriterStb::writeImage(
    const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format)
{
    if (!isStbFormat(format) || !isWritable(image))
        return false;
    // The sink appends, so earlier content of the vector stays in front of the encoded image.
    detail::StbBufferWriter sink(bytes);
    return encode(image, sink, format);
}

bool ImageWriterStb::writeImage(
    const ImageBase& image, const std::filesystem::path& path, ImageFormat format)
{
    if (format == ImageFormat::FromExtension)
        format = getFormatFromExtension(path);
    if (!isStbFormat(format) || !isWritable(image))
        return false;
    detail::ReplacingFile file(path);
    if (!file.isOpen())
        return false;
    detail::StbFileWriter sink(file);
    // Without commit() the temporary file is removed and the target is left as it was.
    if (!encode(image, sink, format))
        return false;
    // Buffered data may fail to reach the disk only now, and commit() reports that by throwing.
    try {
        file.commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace ov
