#include "StbInputCheck.h"

#include "StbByteCursor.h"
#include "StbByteStreams.h"
#include "StbSizeCheck.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::detail {

namespace {

using ByteCursor = StbByteCursor;

/// One header line as the decoder takes it: up to 1023 characters, the
/// rest of a longer line dropped.
std::string headerToken(ByteCursor& in)
{
    std::string token;
    char c = static_cast<char>(in.byte());
    while (!in.atEnd() && c != '\n') {
        token.push_back(c);
        if (token.size() == 1023) {
            while (!in.atEnd() && in.byte() != '\n') { }
            break;
        }
        c = static_cast<char>(in.byte());
    }
    return token;
}

/// Width and height from the resolution line "-Y height +X width".
bool parseResolution(const std::string& line, long& width, long& height)
{
    if (line.compare(0, 3, "-Y ") != 0)
        return false;
    const char* text = line.c_str() + 3;
    char* end = nullptr;
    height = std::strtol(text, &end, 10);
    while (*end == ' ')
        ++end;
    if (std::strncmp(end, "+X ", 3) != 0)
        return false;
    width = std::strtol(end + 3, nullptr, 10);
    return true;
}

bool huffmanTablesFit(ByteCursor& in, long length)
{
    while (length > 0) {
        in.byte(); // table class and number
        int codes = 0;
        for (int i = 0; i < 16; ++i)
            codes += in.byte();
        if (codes > 256)
            return false;
        in.skip(static_cast<std::uint64_t>(codes));
        length -= 17 + codes;
        if (in.atEnd())
            return true;
    }
    return true;
}

/// Skips entropy-coded data up to the next marker; -1 at the end.
int markerAfterScan(ByteCursor& in)
{
    for (int b = in.next(); b >= 0; b = in.next()) {
        if (b != 0xFF)
            continue;
        int marker = in.next();
        while (marker == 0xFF)
            marker = in.next();
        const bool inScan = marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7);
        if (!inScan)
            return marker;
    }
    return -1;
}

bool hdrPixelDataIsComplete(ImageReaderStb::Reader& source)
{
    ByteCursor in(source);
    const std::string signature = headerToken(in);
    if (signature != "#?RADIANCE" && signature != "#?RGBE")
        return true; // the decoder refuses it
    bool runLengthFormat = false;
    for (std::string token = headerToken(in); !token.empty(); token = headerToken(in))
        runLengthFormat = runLengthFormat || token == "FORMAT=32-bit_rle_rgbe";
    long width = 0;
    long height = 0;
    if (!runLengthFormat || !parseResolution(headerToken(in), width, height) || width <= 0
        || height <= 0)
        return true; // the decoder refuses it

    // Flat pixels: four bytes each.
    const auto flatPixelsPresent = [&in](std::uint64_t pixels) {
        in.skip(4 * pixels - 1);
        return in.next() >= 0;
    };
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width < 8 || width >= 32768)
        return flatPixelsPresent(pixels);

    for (long row = 0; row < height; ++row) {
        const int c1 = in.next();
        const int c2 = in.next();
        int length = in.next();
        const int low = in.next();
        if (low < 0)
            return false;
        if (c1 != 2 || c2 != 2 || (length & 0x80) != 0) {
            // Not run-length encoded: the decoder starts over and reads the
            // whole image as flat pixels, the first being the four bytes
            // just read.
            return pixels == 1 || flatPixelsPresent(pixels - 1);
        }
        length = (length << 8) | low;
        if (length != width)
            return true; // the decoder refuses it
        for (int component = 0; component < 4; ++component) {
            for (long filled = 0; filled < width;) {
                int count = in.next();
                if (count < 0)
                    return false;
                if (count > 128) {
                    if (in.next() < 0)
                        return false;
                    count -= 128;
                } else if (count > 0) {
                    in.skip(static_cast<std::uint64_t>(count - 1));
                    if (in.next() < 0)
                        return false;
                }
                if (count > width - filled)
                    return true; // the decoder refuses it
                filled += count;
            }
        }
    }
    return true;
}

bool jpegHuffmanTablesFit(ImageReaderStb::Reader& source)
{
    ByteCursor in(source);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return true;
    int pending = -1;
    for (;;) {
        int marker = pending;
        pending = -1;
        if (marker < 0) {
            const int b = in.next();
            if (b < 0)
                return true;
            if (b != 0xFF)
                continue;
            do
                marker = in.next();
            while (marker == 0xFF);
            if (marker < 0)
                return true;
        }
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8
            || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const int high = in.next();
        const int low = in.next();
        if (low < 0)
            return true;
        const long length = ((high << 8) | low) - 2;
        if (marker == 0xC4) {
            if (!huffmanTablesFit(in, length))
                return false;
        } else if (length > 0) {
            in.skip(static_cast<std::uint64_t>(length));
        }
        if (marker == 0xDA) {
            pending = markerAfterScan(in);
            if (pending < 0)
                return true;
        }
    }
}

/// Takes `count` bytes as the PIC decoder reads them, each after a test
/// for the end; false when they are not all there.
bool takePicBytes(ByteCursor& in, std::uint64_t count)
{
    if (count == 0)
        return true;
    in.skip(count - 1);
    return in.next() >= 0;
}

/// A run count as the PIC decoder reads it: the byte, then a test for the
/// end; empty when the data ends there.
std::optional<int> picCount(ByteCursor& in)
{
    const int count = in.byte();
    if (in.atEnd())
        return std::nullopt;
    return count;
}

/// False for Softimage PIC data the decoder fails on once it knows the
/// channel count: it then converts a null image (a crash), or reads an
/// uninitialised channel count when the packet list itself is bad.
bool picDataIsComplete(ByteCursor& in)
{
    in.skip(92);
    const std::uint64_t width = in.bigEndian16();
    const std::uint64_t height = in.bigEndian16();
    if (in.atEnd() || width == 0 || height == 0)
        return true; // the decoder refuses it before decoding
    in.skip(8); // ratio, fields, padding

    struct Packet {
        int type;
        std::uint64_t valueBytes;
    };
    std::vector<Packet> packets;
    for (bool chained = true; chained;) {
        if (packets.size() == 10)
            return false;
        chained = in.byte() != 0;
        const int size = in.byte();
        const int type = in.byte();
        const int channels = in.byte() & 0xF0;
        if (in.atEnd() || size != 8 || type > 2)
            return false;
        packets.push_back(
            { type, static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(channels))) });
    }

    for (std::uint64_t row = 0; row < height; ++row) {
        for (const Packet& packet : packets) {
            if (packet.type == 0) {
                if (!takePicBytes(in, width * packet.valueBytes))
                    return false;
                continue;
            }
            for (std::uint64_t left = width; left > 0;) {
                const std::optional<int> code = picCount(in);
                if (!code)
                    return false;
                std::uint64_t count = static_cast<std::uint64_t>(*code);
                std::uint64_t values = 1;
                if (packet.type == 1) {
                    count = std::min(count, left);
                } else if (count >= 128) {
                    count = count == 128 ? in.bigEndian16() : count - 127;
                    if (count > left)
                        return false;
                } else {
                    values = ++count;
                    if (count > left)
                        return false;
                }
                if (!takePicBytes(in, values * packet.valueBytes))
                    return false;
                left -= count;
            }
        }
    }
    return true;
}

} // namespace

std::string checkStbInput(ImageReaderStb::Reader& source)
{
    std::uint8_t start[16] = {};
    const int count = source.read(reinterpret_cast<char*>(start), sizeof start);
    source.rewind();
    const std::string_view signature(
        reinterpret_cast<const char*>(start), static_cast<std::size_t>(std::max(count, 0)));

    const std::string refusal = checkDeclaredSize(source, signature);
    source.rewind();
    if (!refusal.empty())
        return refusal;
    if (signature.starts_with("#?RADIANCE") || signature.starts_with("#?RGBE"))
        return hdrPixelDataIsComplete(source) ? std::string()
                                              : "Radiance HDR pixel data ends early";
    if (signature.starts_with("\xFF\xD8") && !jpegHuffmanTablesFit(source))
        return "JPEG Huffman table holds more than 256 codes";
    if (signature.starts_with("\x53\x80\xF6\x34")) {
        ByteCursor in(source);
        if (!picDataIsComplete(in))
            return "Softimage PIC data ends early or holds a malformed packet";
    }
    return {};
}

} // namespace ov::detail
