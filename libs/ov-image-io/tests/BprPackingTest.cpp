/*
 * Checks the sample packing three ways: against fixed byte tables, by round trips, and against a
 * slow bit-by-bit model of the 10- and 12-bit layouts. The pack and unpack helpers fill their
 * buffers with marker values first, so an element left unwritten shows up as a mismatch. The
 * random tests use fixed seeds, so a failure repeats on the next run.
 */
#include "BprPacking.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ov::bpr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Dereferences the byte count unchecked, so the depth must be one that packedByteCount accepts: 0,
// 8, 10, 12 or 16.
Bytes pack(const std::vector<std::uint16_t>& samples, std::uint32_t depth)
{
    Bytes out(*packedByteCount(samples.size(), depth), 0xEE);
    packSamples(samples.data(), samples.size(), depth, out.data());
    return out;
}

std::vector<std::uint16_t> unpack(const Bytes& bytes, std::size_t count, std::uint32_t depth)
{
    // The marker matters most at depth 0, where there are no bytes to read and the zeros still
    // have to be written.
    std::vector<std::uint16_t> values(count, 0xEEEE);
    unpackSamples(
        bytes.data(), count, depth, [&values](std::size_t i, std::uint16_t v) { values[i] = v; });
    return values;
}

// At 10 bits, 1023, 0, 512 is 1111111111 0000000000 1000000000 plus two zero bits, giving FF C0 08
// 00. A fourth sample starts a new group on a byte boundary: 700 is 1010111100, giving AF 00.
// 16-bit samples are stored low byte first, unlike the 10- and 12-bit groups.
TEST(BprPacking, PublishedLayouts)
{
    const struct {
        std::uint32_t depth;
        std::vector<std::uint16_t> samples;
        Bytes bytes;
    } cases[] = {
        { 10, { 1023, 0, 512 }, { 0xFF, 0xC0, 0x08, 0x00 } },
        { 10, { 5, 1000 }, { 0x01, 0x7E, 0x80 } },
        { 10, { 700 }, { 0xAF, 0x00 } },
        { 10, { 1023, 0, 512, 700 }, { 0xFF, 0xC0, 0x08, 0x00, 0xAF, 0x00 } },
        { 12, { 0xABC, 0x123 }, { 0xAB, 0xC1, 0x23 } },
        { 12, { 0xABC }, { 0xAB, 0xC0 } },
        { 12, { 0xABC, 0x123, 0xFFF }, { 0xAB, 0xC1, 0x23, 0xFF, 0xF0 } },
        { 16, { 0x1234 }, { 0x34, 0x12 } },
        { 8, { 1, 255, 0 }, { 0x01, 0xFF, 0x00 } },
        { 0, { 0, 0, 0 }, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pack(c.samples, c.depth), c.bytes) << "depth " << c.depth;
        EXPECT_EQ(unpack(c.bytes, c.samples.size(), c.depth), c.samples) << "depth " << c.depth;
    }
}

// Sets the padding to ones: the low 2 bits after three 10-bit samples, 6 bits after a single one,
// and 4 bits after a single 12-bit sample. The values must come out as with zero padding.
TEST(BprPacking, PaddingBitsAreIgnoredOnReading)
{
    EXPECT_EQ(
        unpack({ 0xFF, 0xC0, 0x08, 0x03 }, 3, 10), (std::vector<std::uint16_t> { 1023, 0, 512 }));
    EXPECT_EQ(unpack({ 0xAF, 0x3F }, 1, 10), (std::vector<std::uint16_t> { 700 }));
    EXPECT_EQ(unpack({ 0xAB, 0xCF }, 1, 12), (std::vector<std::uint16_t> { 0xABC }));
}

// Five 10-bit samples take 4 bytes for the full group and 3 for the 20 bits left over, 7 in all.
// An empty result stands for an unsupported depth, or for a byte count that does not fit in 64
// bits.
TEST(BprPacking, ByteCounts)
{
    const struct {
        std::uint64_t count;
        std::uint64_t depth;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        { 7, 0, 0 },
        { 7, 8, 7 },
        { 3, 10, 4 },
        { 4, 10, 6 },
        { 5, 10, 7 },
        { 0, 10, 0 },
        { 2, 12, 3 },
        { 3, 12, 5 },
        { 7, 16, 14 },
        { 1, 9, {} },
        { 1, 17, {} },
        { 1, 32, {} },
        { ~std::uint64_t { 0 }, 16, {} },
        { ~std::uint64_t { 0 }, 10, {} },
        { ~std::uint64_t { 0 }, 12, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(packedByteCount(c.count, c.depth), c.bytes) << c.count << " at " << c.depth;
}

TEST(BprPacking, DepthIsTheSmallestThatHoldsTheLargestSample)
{
    const struct {
        std::uint16_t largest;
        std::uint32_t depth;
    } cases[] = { { 0, 0 }, { 1, 8 }, { 255, 8 }, { 256, 10 }, { 1023, 10 }, { 1024, 12 },
        { 4095, 12 }, { 4096, 16 }, { 65535, 16 } };
    for (const auto& c : cases) {
        const std::vector<std::uint16_t> row { 0, c.largest, 1 };
        // For a largest value of 0 only the first element is passed, because the trailing 1 would
        // already call for depth 8.
        EXPECT_EQ(chooseDepth(row.data(), c.largest == 0 ? 1 : row.size()), c.depth) << c.largest;
    }
    const std::uint8_t bytes[] = { 0, 0, 200 };
    // The same array gives 0 or 8 depending on whether the count takes in the 200.
    EXPECT_EQ(chooseDepth(bytes, 2), 0u);
    EXPECT_EQ(chooseDepth(bytes, 3), 8u);
}

TEST(BprPacking, EveryDepthRoundTripsRunsOfAnyLength)
{
    // Lengths from 0 to 39 end in each possible partial group: one or two samples left at 10 bits,
    // one at 12.
    std::mt19937 random(7);
    for (const std::uint32_t depth : { 8u, 10u, 12u, 16u }) {
        for (std::size_t count = 0; count < 40; ++count) {
            std::uniform_int_distribution<int> value(0, (1 << depth) - 1);
            std::vector<std::uint16_t> samples(count);
            for (auto& s : samples)
                s = static_cast<std::uint16_t>(value(random));
            EXPECT_EQ(unpack(pack(samples, depth), count, depth), samples)
                << count << " samples at depth " << depth;
        }
    }
}

/// The layout written bit by bit: each group (three 10-bit or two 12-bit
/// samples, or the run's last partial group) most significant bit first,
/// padded with zero bits to a whole byte.
Bytes referenceLayout(const std::vector<std::uint16_t>& samples, std::uint32_t depth)
{
    // Any depth but 10 is taken as two samples per group, so call it with 10 or 12 only.
    const std::size_t perGroup = depth == 10 ? 3 : 2;
    Bytes out;
    // 32 bits are enough: the largest group is three 10-bit samples, 30 bits, padded to exactly
    // 32.
    std::uint32_t bits = 0;
    int bitCount = 0;
    const auto flush = [&] {
        while (bitCount % 8 != 0) {
            bits <<= 1;
            ++bitCount;
        }
        // Emits the highest byte first. A lone 0xABC is padded to 0xABC0 and written as AB, then
        // C0.
        for (int shift = bitCount - 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
        bits = 0;
        bitCount = 0;
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        bits = (bits << depth) | samples[i];
        bitCount += static_cast<int>(depth);
        if ((i + 1) % perGroup == 0 || i + 1 == samples.size())
            flush();
    }
    return out;
}

// Long runs go through the wide paths of packing and unpacking, short ones and
// their tails through the narrow ones: all give the same layout.
TEST(BprPacking, RunsOfAnyLengthHaveTheBitByBitLayout)
{
    std::mt19937 random(11);
    for (const std::uint32_t depth : { 10u, 12u }) {
        std::uniform_int_distribution<int> value(0, (1 << depth) - 1);
        for (std::size_t count = 0; count < 70; ++count) {
            std::vector<std::uint16_t> samples(count);
            for (auto& s : samples)
                s = static_cast<std::uint16_t>(value(random));
            // Unpacking starts from the model's bytes, not from pack's output, so matching
            // mistakes in pack and unpack cannot cancel out.
            const Bytes expected = referenceLayout(samples, depth);
            EXPECT_EQ(pack(samples, depth), expected) << count << " samples at depth " << depth;
            EXPECT_EQ(unpack(expected, count, depth), samples)
                << count << " samples at depth " << depth;
        }
    }
}

} // namespace
} // namespace ov::bpr
