#pragma once

// Sample packing of the bit-packed raw image format: runs of unsigned samples
// stored at one of the depths 0, 8, 10, 12 or 16 bits. 10- and 12-bit groups
// are big-endian bit fields (most significant bit first); 16-bit samples are
// little-endian. Packing and unpacking go a group of samples at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace ov::bpr {

inline constexpr std::uint32_t magicVersion1 = 0x12121212;
inline constexpr std::uint32_t magicVersion2 = 0x23232323;
inline constexpr std::uint32_t magicVersion3 = 0x34343434;
inline constexpr std::uint32_t writtenFileFormatVersion = 3;
/// Largest bits-per-pixel value a reader accepts.
inline constexpr std::uint32_t maxBitsPerPixel = 16;

/// True for the depths a run can be packed at: 0, 8, 10, 12, 16.
constexpr bool isPackingDepth(std::uint64_t depth)
{
    return depth == 0 || depth == 8 || depth == 10 || depth == 12 || depth == 16;
}

/// Bytes a run of `sampleCount` samples takes at `depth`; empty for a depth
/// that is not a packing depth or a count whose size overflows.
std::optional<std::uint64_t> packedByteCount(std::uint64_t sampleCount, std::uint64_t depth);

/// The smallest packing depth that holds every sample of the run.
std::uint32_t chooseDepth(const std::uint8_t* samples, std::size_t count);
std::uint32_t chooseDepth(const std::uint16_t* samples, std::size_t count);

/// Packs `count` samples at `depth` (a packing depth) into `out`, which has
/// room for packedByteCount(count, depth) bytes. Bits above the depth are
/// dropped.
void packSamples(
    const std::uint8_t* samples, std::size_t count, std::uint32_t depth, std::uint8_t* out);
void packSamples(
    const std::uint16_t* samples, std::size_t count, std::uint32_t depth, std::uint8_t* out);

namespace detail {

inline std::uint32_t loadBigEndian16(const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 8) | p[1];
}

inline std::uint32_t loadBigEndian24(const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 16) | (std::uint32_t { p[1] } << 8) | p[2];
}

inline std::uint32_t loadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16)
        | (std::uint32_t { p[2] } << 8) | p[3];
}

/// Eight bytes as one big-endian number: the wide paths take several
/// groups of samples at a time from it.
inline std::uint64_t loadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

} // namespace detail

/// Unpacks `count` samples at `depth` (a packing depth) from `in`, which holds
/// packedByteCount(count, depth) bytes, and hands each value to `put(index,
/// value)` in order. Padding bits are ignored.
template <typename Put>
void unpackSamples(const std::uint8_t* in, std::size_t count, std::uint32_t depth, Put&& put)
{
    using namespace detail;
    std::size_t i = 0;
    switch (depth) {
    case 0:
        for (; i < count; ++i)
            put(i, std::uint16_t { 0 });
        break;
    case 8:
        for (; i < count; ++i)
            put(i, std::uint16_t { in[i] });
        break;
    case 10:
        // Two groups (8 bytes) at a time, then group by group.
        for (; i + 6 <= count; i += 6, in += 8) {
            const std::uint64_t groups = loadBigEndian64(in);
            put(i, static_cast<std::uint16_t>(groups >> 54));
            put(i + 1, static_cast<std::uint16_t>((groups >> 44) & 0x3FF));
            put(i + 2, static_cast<std::uint16_t>((groups >> 34) & 0x3FF));
            put(i + 3, static_cast<std::uint16_t>((groups >> 22) & 0x3FF));
            put(i + 4, static_cast<std::uint16_t>((groups >> 12) & 0x3FF));
            put(i + 5, static_cast<std::uint16_t>((groups >> 2) & 0x3FF));
        }
        for (; i + 3 <= count; i += 3, in += 4) {
            const std::uint32_t group = loadBigEndian32(in);
            put(i, static_cast<std::uint16_t>(group >> 22));
            put(i + 1, static_cast<std::uint16_t>((group >> 12) & 0x3FF));
            put(i + 2, static_cast<std::uint16_t>((group >> 2) & 0x3FF));
        }
        if (count - i == 1) {
            put(i, static_cast<std::uint16_t>(loadBigEndian16(in) >> 6));
        } else if (count - i == 2) {
            const std::uint32_t group = loadBigEndian24(in);
            put(i, static_cast<std::uint16_t>(group >> 14));
            put(i + 1, static_cast<std::uint16_t>((group >> 4) & 0x3FF));
        }
        break;
    case 12:
        // Four samples (6 bytes) at a time while 8 bytes can be loaded.
        for (; i + 6 <= count; i += 4, in += 6) {
            const std::uint64_t pairs = loadBigEndian64(in);
            put(i, static_cast<std::uint16_t>(pairs >> 52));
            put(i + 1, static_cast<std::uint16_t>((pairs >> 40) & 0xFFF));
            put(i + 2, static_cast<std::uint16_t>((pairs >> 28) & 0xFFF));
            put(i + 3, static_cast<std::uint16_t>((pairs >> 16) & 0xFFF));
        }
        for (; i + 2 <= count; i += 2, in += 3) {
            const std::uint32_t pair = loadBigEndian24(in);
            put(i, static_cast<std::uint16_t>(pair >> 12));
            put(i + 1, static_cast<std::uint16_t>(pair & 0xFFF));
        }
        if (i < count)
            put(i, static_cast<std::uint16_t>(loadBigEndian16(in) >> 4));
        break;
    case 16:
        for (; i < count; ++i, in += 2)
            put(i, static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
        break;
    default:
        break;
    }
}

} // namespace ov::bpr
