/*
 * Chooses the depth of a run of samples, tells how many bytes the run takes and packs it. The
 * three steps depend on each other: the chosen depth decides the size, and packing writes within a
 * buffer of that size, so a change to one layout has to be made in both packedByteCount and
 * packSamplesOf, and in unpackSamples, which reads it back. The 8-bit and 16-bit overloads share
 * one template each for choosing and packing. No state is kept between calls, so runs can be
 * handled in any order.
 */
#include "BprPacking.h"

#include "BprVectorPacking.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace ov::bpr {

namespace {

void storeBigEndian16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void storeBigEndian24(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 16);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v);
}

void storeBigEndian32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void storeBigEndian64(std::uint8_t* p, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

template <typename T> std::uint32_t chooseDepthOf(const T* samples, std::size_t count)
{
    // The bitwise or of the samples has the largest one's highest bit; it
    // is taken eight bytes at a time, in four independent chains.
    constexpr std::size_t perWord = sizeof(std::uint64_t) / sizeof(T);
    // One pass takes four words, which is 32 samples of 8 bits or 16 samples of 16 bits.
    std::uint64_t words[4] = {};
    std::size_t i = 0;
    for (; i + 4 * perWord <= count; i += 4 * perWord)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word = 0;
            std::memcpy(&word, samples + i + static_cast<std::size_t>(k) * perWord, sizeof word);
            words[k] |= word;
        }
    const std::uint64_t all = words[0] | words[1] | words[2] | words[3];
    unsigned bits = 0;
    // Folds the samples lying side by side in the word into one value; their order does not matter
    // to an or.
    for (std::size_t shift = 0; shift < 64; shift += 8 * sizeof(T))
        bits |= static_cast<T>(all >> shift);
    for (; i < count; ++i)
        bits |= samples[i];
    // Samples 5 and 700 give 701, which is below 1024 and so needs depth 10. Depth 0 is left for
    // runs that are empty or all zero. 8-bit samples never get past depth 8.
    for (const std::uint32_t depth : { 0u, 8u, 10u, 12u })
        if (bits < (1u << depth))
            return depth;
    return 16;
}

template <typename T>
void packSamplesOf(const T* samples, std::size_t count, std::uint32_t depth, std::uint8_t* out)
{
    std::size_t i = 0;
    switch (depth) {
    case 8:
        for (; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(samples[i]);
        break;
    case 10: {
        constexpr std::uint32_t mask = 0x3FF;
        // Only 16-bit samples take this path; the loops below carry on from sample i.
        if constexpr (sizeof(T) == 2)
            i = detail::packTenBitBlocks(samples, count, out);
        // Widened to 64 bits because the shifts below go up to 54. The index is captured by
        // reference, so k counts from the current group.
        const auto at
            = [samples, &i](std::size_t k) { return std::uint64_t { samples[i + k] & mask }; };
        // Two groups (8 bytes) at a time, then group by group.
        for (; i + 6 <= count; i += 6, out += 8)
            storeBigEndian64(out,
                (at(0) << 54) | (at(1) << 44) | (at(2) << 34) | (at(3) << 22) | (at(4) << 12)
                    | (at(5) << 2));
        // Three samples fill the upper 30 bits and the lowest two stay zero: 1, 2, 3 become 00 40
        // 20 0C.
        for (; i + 3 <= count; i += 3, out += 4)
            storeBigEndian32(out,
                ((samples[i] & mask) << 22) | ((samples[i + 1] & mask) << 12)
                    | ((samples[i + 2] & mask) << 2));
        // The last one or two samples take only 2 or 3 bytes, as packedByteCount reckons, and not
        // a full group of 4. A single 1023 becomes FF C0.
        if (count - i == 1)
            storeBigEndian16(out, (samples[i] & mask) << 6);
        else if (count - i == 2)
            storeBigEndian24(out, ((samples[i] & mask) << 14) | ((samples[i + 1] & mask) << 4));
        break;
    }
    case 12: {
        constexpr std::uint32_t mask = 0xFFF;
        if constexpr (sizeof(T) == 2)
            i = detail::packTwelveBitBlocks(samples, count, out);
        const auto at
            = [samples, &i](std::size_t k) { return std::uint64_t { samples[i + k] & mask }; };
        // Four samples (6 bytes) at a time while 8 bytes may be stored: the
        // two bytes past the group are the next group's, written after.
        for (; i + 6 <= count; i += 4, out += 6)
            storeBigEndian64(out, (at(0) << 52) | (at(1) << 40) | (at(2) << 28) | (at(3) << 16));
        // Two samples share three bytes: 0xABC and 0x123 become AB C1 23.
        for (; i + 2 <= count; i += 2, out += 3)
            storeBigEndian24(out, ((samples[i] & mask) << 12) | (samples[i + 1] & mask));
        // An odd last sample is moved to the top of two bytes, with four zero bits below it: 0xABC
        // becomes AB C0.
        if (i < count)
            storeBigEndian16(out, (samples[i] & mask) << 4);
        break;
    }
    case 16:
        // On a little-endian host 16-bit samples already lie in memory as the file stores them, so
        // they are copied whole.
        if constexpr (sizeof(T) == 2 && std::endian::native == std::endian::little) {
            if (count > 0)
                std::memcpy(out, samples, 2 * count);
            break;
        }
        // Reached by 8-bit samples, whose second byte is then 0, and by hosts of the other byte
        // order.
        for (; i < count; ++i, out += 2) {
            out[0] = static_cast<std::uint8_t>(samples[i]);
            out[1] = static_cast<std::uint8_t>(samples[i] >> 8);
        }
        break;
    default: // depth 0 stores nothing
        break;
    }
}

} // namespace

std::optional<std::uint64_t> packedByteCount(std::uint64_t sampleCount, std::uint64_t depth)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    switch (depth) {
    case 0:
        return 0;
    case 8:
        return sampleCount;
    case 10: {
        static constexpr std::uint64_t tailBytes[] = { 0, 2, 3 };
        const std::uint64_t groups = sampleCount / 3;
        // Three bytes are held back from the limit so that adding the largest tail cannot overflow
        // either.
        if (groups > (max - 3) / 4)
            return std::nullopt;
        // Seven samples make two groups and one left over: 4 * 2 + 2 = 10 bytes.
        return 4 * groups + tailBytes[sampleCount % 3];
    }
    case 12: {
        const std::uint64_t pairs = sampleCount / 2;
        if (pairs > (max - 2) / 3)
            return std::nullopt;
        // Five samples make two pairs and one left over: 3 * 2 + 2 = 8 bytes.
        return 3 * pairs + (sampleCount % 2 == 1 ? 2 : 0);
    }
    case 16:
        if (sampleCount > max / 2)
            return std::nullopt;
        return 2 * sampleCount;
    default:
        return std::nullopt;
    }
}

std::uint32_t chooseDepth(const std::uint8_t* samples, std::size_t count)
{
    return chooseDepthOf(samples, count);
}

std::uint32_t chooseDepth(const std::uint16_t* samples, std::size_t count)
{
    return chooseDepthOf(samples, count);
}

void packSamples(
    const std::uint8_t* samples, std::size_t count, std::uint32_t depth, std::uint8_t* out)
{
    packSamplesOf(samples, count, depth, out);
}

void packSamples(
    const std::uint16_t* samples, std::size_t count, std::uint32_t depth, std::uint8_t* out)
{
    packSamplesOf(samples, count, depth, out);
}

} // namespace ov::bpr
