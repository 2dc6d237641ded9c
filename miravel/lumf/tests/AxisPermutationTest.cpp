/*
 * Checks permuteAxes, which writes an array with its axes reordered into a second buffer and
 * replaces the shape passed in by the permuted one. Small arrays written out by hand cover a
 * transposition, the refusals and the plain copy, and stored cases read through a ResourceFixture
 * cover higher ranks. Destinations start at -1, so an element that was never written stands out.
 */
#include <lumf/node/ResourceNodes.h>

#include "ResourceDataTestSupport.h"

#include <hdf5.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace lumf {
namespace {

TEST(AxisPermutation, TransposesRowsAndColumns)
{
    const std::vector<float> source { 0, 1, 2, 3, 4, 5 };
    std::vector<float> destination(6, -1.0f);
    std::vector<std::uint64_t> shape { 2, 3 };
    // Row 0, column 1 of the 3 x 2 result is row 1, column 0 of the source: destination[1] takes
    // source[1 * 3 + 0] = 3.
    ASSERT_TRUE(permuteAxes(source.data(), destination.data(), shape, { 1, 0 }));
    EXPECT_EQ(destination, (std::vector<float> { 0, 3, 1, 4, 2, 5 }));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 3, 2 }));
}

TEST(AxisPermutation, RefusesWhatIsNoPermutationAndWritesNothing)
{
    const std::vector<float> source { 0, 1, 2, 3, 4, 5 };
    // In turn: an axis named twice, an axis beyond rank 2, fewer entries than axes, an extent of
    // zero, and no axes at all.
    const struct {
        std::vector<std::uint64_t> shape;
        std::vector<std::uint64_t> order;
    } cases[] = {
        { { 2, 3 }, { 0, 0 } },
        { { 2, 3 }, { 0, 2 } },
        { { 2, 3 }, { 1 } },
        { { 2, 0 }, { 1, 0 } },
        { {}, {} },
    };
    for (const auto& refused : cases) {
        std::vector<float> destination(6, -1.0f);
        std::vector<std::uint64_t> shape = refused.shape;
        EXPECT_FALSE(permuteAxes(source.data(), destination.data(), shape, refused.order));
        EXPECT_EQ(destination, std::vector<float>(6, -1.0f));
        // The shape is input and output at once, so a refusal has to leave it as it was too.
        EXPECT_EQ(shape, refused.shape);
    }
    std::vector<std::uint64_t> shape { 2, 3 };
    EXPECT_FALSE(permuteAxes(nullptr, std::vector<float>(6).data(), shape, { 1, 0 }));
}

TEST(AxisPermutation, IdentityAndSingleAxisCopy)
{
    std::vector<float> source(24);
    std::iota(source.begin(), source.end(), 0.0f);
    std::vector<float> destination(24, -1.0f);
    std::vector<std::uint64_t> shape { 2, 3, 4 };
    ASSERT_TRUE(permuteAxes(source.data(), destination.data(), shape, { 0, 1, 2 }));
    EXPECT_EQ(destination, source);
    std::vector<std::uint64_t> vector { 24 };
    // The first call already left the source's values here; without the reset the second
    // comparison would pass even if nothing were copied.
    std::fill(destination.begin(), destination.end(), -1.0f);
    ASSERT_TRUE(permuteAxes(source.data(), destination.data(), vector, { 0 }));
    EXPECT_EQ(destination, source);
}

// Random arrays of rank 2 to 4 and numpy's ascontiguousarray(a.transpose(order)).
TEST(AxisPermutation, MatchesNumpyTranspose)
{
    test::ResourceFixture fixture;
    LumfBaseNode* cases = fixture.file().getRootNode()->getChild("permutations");
    ASSERT_NE(cases, nullptr);
    for (int index = 0; index < 24; ++index) {
        SCOPED_TRACE(index);
        const std::string suffix = std::to_string(index);
        std::vector<std::uint64_t> shape;
        ASSERT_TRUE(cases->getDataShape("source" + suffix, shape));
        // One entry per axis, so the rank of the source gives the length to read.
        std::vector<std::uint64_t> order(shape.size());
        ASSERT_TRUE(
            cases->readData("order" + suffix, order.data(), order.size(), H5T_NATIVE_UINT64));
        const std::uint64_t count = cases->getDataSize("source" + suffix);
        std::vector<float> source(count), expected(count), destination(count, -1.0f);
        ASSERT_TRUE(cases->readFloatData("source" + suffix, source.data(), count));
        ASSERT_TRUE(cases->readFloatData("expected" + suffix, expected.data(), count));
        std::vector<std::uint64_t> expectedShape;
        ASSERT_TRUE(cases->getDataShape("expected" + suffix, expectedShape));

        // The call overwrites `shape`, so from here on it holds the permuted extents. Orders of
        // three or more axes also settle the direction: {1, 2, 0} turns 2 x 3 x 4 into 3 x 4 x 2,
        // its inverse into 4 x 2 x 3, whereas a swap of two axes is its own inverse.
        ASSERT_TRUE(permuteAxes(source.data(), destination.data(), shape, order));
        EXPECT_EQ(destination, expected);
        EXPECT_EQ(shape, expectedShape);
    }
}

} // namespace
} // namespace lumf
