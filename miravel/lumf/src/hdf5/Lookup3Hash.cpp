#include "Lookup3Hash.h"

namespace lumf::hdf5 {

namespace {

constexpr std::uint32_t rotated(std::uint32_t value, int bits)
{
    return value << bits | value >> (32 - bits);
}

/// One step of the mixing: `x` takes in `z`, and `z` takes in `y`.
void mixStep(std::uint32_t& x, std::uint32_t& z, std::uint32_t y, int bits)
{
    x -= z;
    x ^= rotated(z, bits);
    z += y;
}

/// Mixes three words reversibly, so that every input bit reaches every
/// output bit.
void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    mixStep(a, c, b, 4);
    mixStep(b, a, c, 6);
    mixStep(c, b, a, 8);
    mixStep(a, c, b, 16);
    mixStep(b, a, c, 19);
    mixStep(c, b, a, 4);
}

/// One step of the final mixing: `x` takes in `y`.
void finalStep(std::uint32_t& x, std::uint32_t y, int bits)
{
    x ^= y;
    x -= rotated(y, bits);
}

/// The last mixing, which only needs to reach `c`.
void finalMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    finalStep(c, b, 14);
    finalStep(a, c, 11);
    finalStep(b, a, 25);
    finalStep(c, b, 16);
    finalStep(a, c, 4);
    finalStep(b, a, 14);
    finalStep(c, b, 24);
}

/// Up to four bytes as a little-endian word, missing bytes as zeros.
std::uint32_t word(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

std::uint32_t partialWord(const unsigned char* bytes, std::size_t left, std::size_t offset)
{
    return left > offset ? word(bytes + offset, left - offset < 4 ? left - offset : 4) : 0;
}

} // namespace

std::uint32_t lookup3Hash(
    const unsigned char* bytes, std::size_t length, std::uint32_t initialValue)
{
    std::uint32_t a = 0xdeadbeef + static_cast<std::uint32_t>(length) + initialValue;
    std::uint32_t b = a;
    std::uint32_t c = a;
    // Every block of 12 bytes is mixed in, except the last, which may be
    // short and gets the final mix instead.
    for (; length > 12; length -= 12, bytes += 12) {
        a += word(bytes, 4);
        b += word(bytes + 4, 4);
        c += word(bytes + 8, 4);
        mix(a, b, c);
    }
    if (length == 0)
        return c;
    a += partialWord(bytes, length, 0);
    b += partialWord(bytes, length, 4);
    c += partialWord(bytes, length, 8);
    finalMix(a, b, c);
    return c;
}

bool endsWithItsChecksum(const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t checksumSize = 4;
    if (size < checksumSize)
        return false;
    const unsigned char* stored = bytes + size - checksumSize;
    const std::uint32_t checksum = std::uint32_t(stored[0]) | std::uint32_t(stored[1]) << 8
        | std::uint32_t(stored[2]) << 16 | std::uint32_t(stored[3]) << 24;
    return lookup3Hash(bytes, size - checksumSize) == checksum;
}

} // namespace lumf::hdf5
