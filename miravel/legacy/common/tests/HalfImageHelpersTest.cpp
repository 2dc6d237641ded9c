/*
 * Checks the helpers that halve a half-float image and copy a patch into a larger one. The ramp
 * image gives each pixel and channel a predictable value, so the tests can compute expected
 * averages and spot misplaced rows. The remaining cases cover rounding in half precision and the
 * exceptions for patches that don't fit.
 */
#include <miravel/legacy/common/HalfImageHelpers.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace MIRAVEL::carpaint {
namespace {

using HalfImage = ov::Image<Imath::half>;

/// Pixel value 10 x + y + channel / 4, exact in half precision.
HalfImage ramp(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    HalfImage image(width, height, 1, channels);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t k = 0; k < channels; ++k)
                image(x, y, 0, k) = Imath::half(float(10 * x + y) + 0.25f * float(k));
    return image;
}

TEST(HalfImageHelpers, HalvingAveragesBlocksAndDropsAnOddEdge)
{
    const HalfImage source = ramp(5, 3, 2);
    HalfImage halved;
    halveImage(source, halved);
    // Column 4 and row 2 have no partner to form a 2 x 2 block, so 5 x 3 pixels become 2 x 1.
    ASSERT_EQ(halved.getDimensions(), (ov::ImageDimensions { 2, 1, 1, 2 }));
    for (std::uint64_t x = 0; x < 2; ++x)
        for (std::uint64_t k = 0; k < 2; ++k)
            // The mean of 10 (2x) + 0.5 (two columns, two rows) + ...
            EXPECT_EQ(float(halved(x, 0, 0, k)), 20.0f * float(x) + 5.0f + 0.5f + 0.25f * float(k))
                << x << ", " << k;
}

TEST(HalfImageHelpers, HalvingRoundsEveryPartialSumToHalf)
{
    // 2048 + 1 + 1 + 1 in half: each addition of 1 rounds back to 2048,
    // where one rounding at the end would give 2050.
    HalfImage source(2, 2, 1, 1);
    // A quarter of 8192 is 2048 and a quarter of 4 is 1. Half values are 2 apart from 2048 on, so
    // 2049 is a tie that goes to the even 2048.
    source(0, 0, 0, 0) = Imath::half(8192.0f);
    source(1, 0, 0, 0) = source(0, 1, 0, 0) = source(1, 1, 0, 0) = Imath::half(4.0f);
    HalfImage halved;
    halveImage(source, halved);
    EXPECT_EQ(float(halved(0, 0, 0, 0)), 2048.0f);
}

TEST(HalfImageHelpers, RowsAreCopiedTopDownOrBottomUp)
{
    const HalfImage patch = ramp(2, 3, 1);
    for (const bool bottomUp : { false, true }) {
        HalfImage target(4, 6, 1, 1);
        copyRowsInto(target, 1, 2, patch, bottomUp);
        for (std::uint64_t i = 0; i < 3; ++i) {
            // The offset counts from the bottom edge when bottomUp is set: the patch rows land on
            // rows 3, 2, 1 instead of 2, 3, 4.
            const std::uint64_t row = bottomUp ? 6 - 1 - 2 - i : 2 + i;
            for (std::uint64_t x = 0; x < 2; ++x)
                EXPECT_EQ(float(target(1 + x, row, 0, 0)), float(patch(x, i, 0, 0)))
                    << bottomUp << " row " << i;
        }
        // The ramp holds no negative values, so a stray copy of a non-zero pixel would make the
        // target's sum differ from the patch's. This relies on a new image starting at zero.
        float sum = 0.0f;
        for (std::uint64_t e = 0; e < target.getElementCount(); ++e)
            sum += float(target.getData()[e]);
        float patchSum = 0.0f;
        for (std::uint64_t e = 0; e < patch.getElementCount(); ++e)
            patchSum += float(patch.getData()[e]);
        EXPECT_EQ(sum, patchSum) << "nothing written outside the patch, bottomUp " << bottomUp;
    }
}

TEST(HalfImageHelpers, RowsThatDoNotFitAreRefused)
{
    const HalfImage patch = ramp(2, 3, 1);
    HalfImage target(4, 4, 1, 1);
    // Columns 3 and 4 would be needed, but the last one is 3.
    EXPECT_THROW(copyRowsInto(target, 3, 0, patch, false), std::out_of_range);
    // Three rows from offset 2 need a height of 5, and the target has 4.
    EXPECT_THROW(copyRowsInto(target, 0, 2, patch, true), std::out_of_range);
    HalfImage colour(4, 4, 1, 3);
    // The patch would fit here; the differing channel count alone causes the refusal, with its own
    // exception type.
    EXPECT_THROW(copyRowsInto(colour, 0, 0, patch, false), std::invalid_argument);
    // An empty patch copies nothing, wherever it is placed.
    EXPECT_NO_THROW(copyRowsInto(target, 100, 100, HalfImage(), false));
}

} // namespace
} // namespace MIRAVEL::carpaint
