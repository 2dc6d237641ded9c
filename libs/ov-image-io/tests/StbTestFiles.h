#pragma once

// Small hand-made files of the formats the stb reader takes, for fixtures
// and damaged-input seeds.

#include "PngTestFiles.h"
#include "TestBytes.h"

#include <cstdint>
#include <string>

namespace ov::test {

/// A BMP with a 40-byte info header, 24 bits per pixel, uncompressed;
/// `heightField` is stored as it is (negative: rows top first). `pixels`
/// follow the headers.
inline Bytes makeBmp(std::uint32_t width, std::uint32_t heightField, const Bytes& pixels)
{
    return ByteBuilder()
        .text("BM")
        .u32(static_cast<std::uint32_t>(54 + pixels.size()))
        .u32(0)
        .u32(54) // pixel data offset
        .u32(40)
        .u32(width)
        .u32(heightField)
        .u16(1) // planes
        .u16(24)
        .u32(0) // uncompressed
        .u32(static_cast<std::uint32_t>(pixels.size()))
        .u32(2835)
        .u32(2835)
        .u32(0)
        .u32(0)
        .append(pixels)
        .build();
}

/// A binary PNM ("P5" grey, "P6" RGB) with the header text given as it is.
inline Bytes makePnm(const std::string& header, const Bytes& samples)
{
    return ByteBuilder().text(header).append(samples).build();
}

/// A TGA of type 2 (true colour) or 10 (run-length true colour), 24 bits
/// per pixel, followed by `data`.
inline Bytes makeTga(int type, std::uint32_t width, std::uint32_t height, const Bytes& data)
{
    return ByteBuilder()
        .bytes({ 0, 0, static_cast<std::uint8_t>(type) })
        .u16(0)
        .u16(0)
        .bytes({ 0 })
        .u16(0)
        .u16(0)
        .u16(width)
        .u16(height)
        .bytes({ 24, 0 })
        .append(data)
        .build();
}

/// A GIF with a `width` x `height` screen holding a 1 x 1 white frame.
inline Bytes makeGif(std::uint32_t width, std::uint32_t height)
{
    return ByteBuilder()
        .text("GIF89a")
        .u16(width)
        .u16(height)
        .bytes({ 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF }) // two-colour table
        .bytes({ 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0 }) // frame of 1 x 1 at 0, 0
        .bytes({ 2, 2, 0x44, 0x01, 0, 0x3B }) // LZW data, trailer
        .build();
}

/// A PSD of 8-bit RGB channels (`compression` 0: raw), `data` after the
/// empty sections and the compression field.
inline Bytes makePsd(std::uint32_t width, std::uint32_t height, int compression, const Bytes& data)
{
    return ByteBuilder()
        .text("8BPS")
        .be16(1)
        .repeat(6, 0)
        .be16(3)
        .be32(height)
        .be32(width)
        .be16(8)
        .be16(3) // RGB
        .be32(0)
        .be32(0)
        .be32(0)
        .be16(static_cast<std::uint32_t>(compression))
        .append(data)
        .build();
}

/// A Softimage PIC with one uncompressed RGB packet, `data` after it.
inline Bytes makePic(std::uint32_t width, std::uint32_t height, const Bytes& data)
{
    return ByteBuilder()
        .bytes({ 0x53, 0x80, 0xF6, 0x34 })
        .repeat(84, 0)
        .text("PICT")
        .be16(width)
        .be16(height)
        .repeat(8, 0) // ratio, fields, padding
        .bytes({ 0, 8, 0, 0xE0 }) // last packet, 8 bits, uncompressed, R G B
        .append(data)
        .build();
}

/// A PNG of one grey pixel whose second chunk claims 100000 bytes, far
/// more than follow: stb skips past the end.
inline Bytes makePngWithChunkPastTheEnd()
{
    Bytes png = makePng(1, 1, PngColour::Grey, 8, { 7 });
    const Bytes chunk = ByteBuilder().be32(100000).text("teXt").build();
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the header chunk
    return png;
}

} // namespace ov::test
