#pragma once

// Small PNG files assembled chunk by chunk, for reading tests that need
// formats the stb writer does not make (16-bit samples, grey and alpha).

#include "TestBytes.h"

#include <zlib.h>

#include <string>

namespace ov::test {

enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, GreyAlpha = 4, Rgba = 6 };

inline void appendBigEndian32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendPngChunk(Bytes& png, const std::string& type, const Bytes& data)
{
    appendBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    appendBigEndian32(
        png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

/// A PNG of `width` x `height` pixels whose rows (without filter bytes) are
/// `samples`, 8- or 16-bit (16-bit samples big-endian, as PNG stores them).
inline Bytes makePng(
    std::uint32_t width, std::uint32_t height, PngColour colour, int bitDepth, const Bytes& samples)
{
    const std::size_t rowBytes = samples.size() / height;
    Bytes filtered;
    for (std::uint32_t y = 0; y < height; ++y) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), samples.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
            samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
    Bytes compressed(compressedSize);
    compress(
        compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()));
    compressed.resize(compressedSize);

    Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    Bytes header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header.insert(header.end(),
        { static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colour), 0, 0, 0 });
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    return png;
}

} // namespace ov::test
