#include "StbSizeCheck.h"

#include "StbByteCursor.h"
#include "StbByteStreams.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace ov::detail {

namespace {

using ByteCursor = StbByteCursor;

/// The decoders refuse larger widths and heights themselves, so the checks
/// below only see sizes whose products fit in 64 bits.
constexpr std::uint64_t largestDimension = std::uint64_t { 1 } << 24;

/// The largest expansions: decoded units per byte of the file.
constexpr std::uint64_t deflateExpansion = 1032; // 258 bytes from a 1-bit length and distance
constexpr std::uint64_t gifPixelsPerByte = 4096; // the longest LZW string
constexpr std::uint64_t jpegPixelsPerByte = 512; // an 8 x 8 block per bit
constexpr std::uint64_t tgaPixelsPerByte = 128; // a run of 128 from a packet of two bytes
constexpr std::uint64_t psdSamplesPerByte = 64; // a run of 128 from a packet of two bytes
constexpr std::uint64_t picPixelsPerByte = 16384; // a run of 65535 from a packet of four bytes

bool dimensionsDecodable(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= largestDimension && height <= largestDimension;
}

std::uint64_t remainingAfter(std::uint64_t consumed, std::uint64_t fileSize)
{
    return fileSize - std::min(consumed, fileSize);
}

/// Empty when `needed` units fit in `available` bytes at `perByte` units
/// per byte; else the refusal naming the image.
std::string requireData(const char* format, std::uint64_t width, std::uint64_t height,
    std::uint64_t needed, std::uint64_t available, std::uint64_t perByte, std::uint64_t fileSize)
{
    std::uint64_t limit = 0;
    if (__builtin_mul_overflow(available, perByte, &limit) || needed <= limit)
        return {};
    return std::string(format) + " image of " + std::to_string(width) + " x "
        + std::to_string(height) + " pixels needs more data than the " + std::to_string(fileSize)
        + " bytes of the file";
}

std::string checkPng(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(8 + 4); // signature, chunk length
    if (in.bigEndian32() != 0x49484452) // "IHDR"
        return {};
    const std::uint64_t width = in.bigEndian32();
    const std::uint64_t height = in.bigEndian32();
    const std::uint64_t depth = static_cast<std::uint64_t>(in.byte());
    std::uint64_t channels = 0;
    switch (in.byte()) {
    case 0:
    case 3:
        channels = 1; // grey, palette index
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return {};
    }
    if (!dimensionsDecodable(width, height) || depth == 0 || depth > 16)
        return {};
    const std::uint64_t rowBytes = (width * channels * depth + 7) / 8;
    return requireData(
        "PNG", width, height, height * rowBytes, fileSize, deflateExpansion, fileSize);
}

bool isJpegFrameMarker(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::string checkJpeg(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(2);
    for (;;) {
        int b = in.next();
        if (b < 0)
            return {};
        if (b != 0xFF)
            continue;
        int marker = in.next();
        while (marker == 0xFF)
            marker = in.next();
        if (marker < 0 || marker == 0xD9 || marker == 0xDA)
            return {}; // no frame before the scan: the decoder refuses it
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        const std::uint32_t length = in.bigEndian16();
        if (isJpegFrameMarker(marker)) {
            in.byte(); // sample precision
            const std::uint64_t height = in.bigEndian16();
            const std::uint64_t width = in.bigEndian16();
            if (!dimensionsDecodable(width, height))
                return {};
            return requireData(
                "JPEG", width, height, width * height, fileSize, jpegPixelsPerByte, fileSize);
        }
        in.skip(length < 2 ? 0 : length - 2);
    }
}

std::string checkBmp(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(10);
    const std::uint64_t offset = in.littleEndian32();
    const std::uint64_t headerSize = in.littleEndian32();
    std::uint64_t width = 0;
    std::uint32_t heightField = 0;
    std::uint64_t height = 0;
    if (headerSize == 12) {
        width = in.littleEndian16();
        height = in.littleEndian16();
    } else {
        width = in.littleEndian32();
        heightField = in.littleEndian32();
        // A negative height marks rows stored top first; the decoder negates
        // it, which -2^31 does not survive.
        if (heightField == 0x80000000u)
            return "BMP height -2147483648 is out of range";
        const auto signedHeight = static_cast<std::int32_t>(heightField);
        height = static_cast<std::uint64_t>(
            signedHeight < 0 ? -std::int64_t { signedHeight } : std::int64_t { signedHeight });
    }
    in.skip(2); // planes
    const std::uint64_t bitsPerPixel = in.littleEndian16();
    const std::uint32_t compression = headerSize == 12 ? 0 : in.littleEndian32();
    if ((compression != 0 && compression != 3) || !dimensionsDecodable(width, height)
        || bitsPerPixel == 0 || bitsPerPixel > 32)
        return {}; // the decoder refuses it or reads no pixels
    // Rows are padded to 4 bytes and start at the pixel data offset, which
    // lies after the headers.
    const std::uint64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t dataStart = std::max(offset, 14 + headerSize);
    return requireData(
        "BMP", width, height, rowBytes * height, remainingAfter(dataStart, fileSize), 1, fileSize);
}

std::string checkGif(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(6);
    const std::uint64_t width = in.littleEndian16();
    const std::uint64_t height = in.littleEndian16();
    return requireData("GIF", width, height, width * height, fileSize, gifPixelsPerByte, fileSize);
}

std::string checkPsd(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(4 + 2 + 6); // signature, version, reserved
    const std::uint64_t channels = in.bigEndian16();
    const std::uint64_t height = in.bigEndian32();
    const std::uint64_t width = in.bigEndian32();
    const std::uint64_t depth = in.bigEndian16();
    in.skip(2); // colour mode
    for (int section = 0; section < 3; ++section) // mode data, resources, layers
        in.skip(in.bigEndian32());
    const std::uint32_t compression = in.bigEndian16();
    if (!dimensionsDecodable(width, height) || (depth != 8 && depth != 16))
        return {}; // the decoder refuses it
    // The decoder reads the first four channels.
    const std::uint64_t samples = width * height * std::min<std::uint64_t>(channels, 4);
    const std::uint64_t available = remainingAfter(in.consumed(), fileSize);
    if (compression == 0)
        return requireData("PSD", width, height, samples * (depth / 8), available, 1, fileSize);
    return requireData("PSD", width, height, samples, available, psdSamplesPerByte, fileSize);
}

std::string checkPic(ByteCursor& in, std::uint64_t fileSize)
{
    in.skip(92);
    const std::uint64_t width = in.bigEndian16();
    const std::uint64_t height = in.bigEndian16();
    return requireData(
        "Softimage PIC", width, height, width * height, fileSize, picPixelsPerByte, fileSize);
}

/// One header number of a binary PNM file, read as the decoder reads it:
/// white space and comments first, then digits, and the character after
/// them taken. Empty when it has ten or more significant digits, which the
/// decoder's int overflows on.
std::optional<std::uint64_t> pnmNumber(ByteCursor& in, int& c)
{
    for (;;) {
        while (!in.atEnd() && (c == ' ' || (c >= '\t' && c <= '\r')))
            c = in.byte();
        if (in.atEnd() || c != '#')
            break;
        while (!in.atEnd() && c != '\n' && c != '\r')
            c = in.byte();
    }
    std::uint64_t value = 0;
    int digits = 0;
    while (!in.atEnd() && c >= '0' && c <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        digits += value > 0 ? 1 : 0;
        if (digits >= 10)
            return std::nullopt;
        c = in.byte();
    }
    return value;
}

std::string checkPnm(ByteCursor& in, std::uint64_t fileSize, std::uint64_t channels)
{
    in.skip(2);
    int c = in.byte();
    std::uint64_t numbers[3] = {}; // width, height, largest value
    for (std::uint64_t& number : numbers) {
        const std::optional<std::uint64_t> value = pnmNumber(in, c);
        if (!value)
            return "PNM header holds a number of ten or more digits";
        number = *value;
    }
    const auto [width, height, largest] = numbers;
    if (!dimensionsDecodable(width, height) || largest > 65535)
        return {};
    const std::uint64_t sampleBytes = largest > 255 ? 2 : 1;
    return requireData("PNM", width, height, width * height * channels * sampleBytes,
        remainingAfter(in.consumed(), fileSize), 1, fileSize);
}

std::string checkTga(ByteCursor& in, std::uint64_t fileSize)
{
    const std::uint64_t idLength = static_cast<std::uint64_t>(in.byte());
    const int colourMapType = in.byte();
    const int imageType = in.byte();
    in.skip(2); // first colour map entry
    const std::uint64_t colourMapLength = in.littleEndian16();
    const std::uint64_t colourMapBits = static_cast<std::uint64_t>(in.byte());
    in.skip(4); // origin
    const std::uint64_t width = in.littleEndian16();
    const std::uint64_t height = in.littleEndian16();
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(in.byte());
    const bool runLength = imageType >= 9 && imageType <= 11;
    if (colourMapType > 1 || !(runLength || (imageType >= 1 && imageType <= 3))
        || !dimensionsDecodable(width, height) || bitsPerPixel == 0)
        return {}; // not TGA, or refused by the decoder
    const std::uint64_t colourMapBytes
        = colourMapType == 1 ? colourMapLength * ((colourMapBits + 7) / 8) : 0;
    const std::uint64_t available = remainingAfter(18 + idLength + colourMapBytes, fileSize);
    if (runLength)
        return requireData(
            "TGA", width, height, width * height, available, tgaPixelsPerByte, fileSize);
    return requireData(
        "TGA", width, height, width * height * ((bitsPerPixel + 7) / 8), available, 1, fileSize);
}

} // namespace

std::string checkDeclaredSize(ImageReaderStb::Reader& source, std::string_view start)
{
    ByteCursor in(source);
    const std::uint64_t size = source.size();
    if (start.starts_with("\x89PNG\r\n\x1A\n"))
        return checkPng(in, size);
    if (start.starts_with("\xFF\xD8"))
        return checkJpeg(in, size);
    if (start.starts_with("BM"))
        return checkBmp(in, size);
    if (start.starts_with("GIF8"))
        return checkGif(in, size);
    if (start.starts_with("8BPS"))
        return checkPsd(in, size);
    if (start.starts_with("\x53\x80\xF6\x34"))
        return checkPic(in, size);
    if (start.starts_with("P5"))
        return checkPnm(in, size, 1);
    if (start.starts_with("P6"))
        return checkPnm(in, size, 3);
    if (start.starts_with("#?"))
        return {}; // Radiance HDR: its pixel data is walked in full
    return checkTga(in, size);
}

} // namespace ov::detail
