/*
 * Checks the CPU side of a flake record on tiny records whose patch values reveal which texel was
 * read. A record gets its sizes and directions first, then setPatches with the patches and one
 * table index per tile, and precompute before it is evaluated. Tests of addressing stop earlier:
 * they call lookupTexel for tile, position and weights, and some hand the result to fetchTexel.
 * Tests of the full path go through the evaluate helper, from directions and coordinates to
 * channel values.
 */
#include <miravel/carpaint/CarPaintError.h>
#include <miravel/carpaint/FlakeBtf.h>

#include "CarPaintTestDirections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

// The flake BTF record: installing patches and maps, addressing texels,
// and the CPU evaluation with its guards against indices from files.

namespace MIRAVEL::carpaint {
namespace {

using Patch = FlakeBtf::Patch;
using test::pi;
using test::up;

/// A patch whose texel (x, y) holds `base` + width y + x in every channel.
Patch countingPatch(std::uint64_t width, std::uint64_t height, std::uint64_t channels, float base)
{
    // Whole numbers up to 2048 are exact in a half, so the texels read back can be compared with
    // EXPECT_EQ.
    Patch patch(width, height, 1, channels);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t c = 0; c < channels; ++c)
                patch.texel(x, y, 0)[c] = Imath::half(base + float(width * y + x));
    return patch;
}

Patch constantPatch(float value, std::uint64_t size = 2, std::uint64_t channels = 1)
{
    // A constant patch reads the same however its tile is transposed or mirrored, so tests built
    // on it depend on the chosen tile alone.
    Patch patch(size, size, 1, channels);
    std::fill_n(patch.getData(), patch.getElementCount(), Imath::half(value));
    return patch;
}

/// One frontal view and one frontal light, `tilesX` x `tilesY` tiles of
/// square patches of `size` texels.
FlakeBtf frontalRecord(
    std::uint64_t tilesX, std::uint64_t tilesY, std::uint64_t size = 2, std::uint64_t channels = 1)
{
    FlakeBtf btf;
    // The full extent is given in texels, hence tiles times patch size. The last argument is true
    // only in the foreshortening test, where the views get different row counts.
    btf.initialize(channels, size, size, tilesX * size, tilesY * size, 11.811024f, false);
    btf.m_viewDirections = { 0.0f, 0.0f, 1.0f };
    btf.m_lightDirections = { 0.0f, 0.0f, 1.0f };
    btf.m_viewPoints = { 0.5f, 0.5f };
    btf.m_lightPoints = { 0.5f, 0.5f };
    return btf;
}

// Expected fade of a single frontal view, with x running from 1 at the normal to 0 at grazing.
// Both ends are exact: x = 1 makes the numerator 0 and the weight 1, x = 0 makes the quotient 1
// and the weight 0.
float viewWeight(float x)
{
    const float q = (std::exp(-x * x / 2) - std::exp(-0.5f)) / (1 - std::exp(-0.5f));
    return 1 - q * q * q * q;
}

// Leaving out the origin passes null, which takes v as it is.
std::vector<float> evaluate(const FlakeBtf& btf, const float* view, const float* light, float u,
    float v, const lumf::ImageOrigin* origin = nullptr)
{
    // No expected value is negative, so a channel that the evaluation leaves unwritten shows up as
    // -1.
    std::vector<float> out(btf.m_channels, -1.0f);
    btf.evaluate(out.data(), view, light, u, v, origin, 1.5f);
    return out;
}

TEST(FlakeBtf, SetPatchesSpreadsTheFirstChannelAndCutsTheTable)
{
    // One view, one light and two tiles need a table of 1 * 1 * 2 = 2 entries, which gives a
    // single map.
    FlakeBtf btf = frontalRecord(2, 1, 2, 3);
    Patch two(2, 2, 1, 2);
    two.texel(1, 0, 0)[0] = Imath::half(0.5f);
    // This second channel must vanish: a patch with two channels does not match the record's
    // three, so channel 0 (0.5) is copied into all three and 0.75 is dropped.
    two.texel(1, 0, 0)[1] = Imath::half(0.75f);
    btf.setPatches({ two, constantPatch(1.0f, 2, 3) }, { 1, 0 });
    ASSERT_EQ(btf.m_patches.size(), 2u);
    EXPECT_EQ(btf.m_patches[0].getChannels(), 3u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(float(btf.m_patches[0].texel(1, 0, 0)[c]), 0.5f) << c;
    ASSERT_EQ(btf.m_synthMaps.size(), 1u);
    EXPECT_EQ(btf.m_synthMaps[0].indices, (std::vector<std::uint32_t> { 1, 0 }));
    EXPECT_EQ(btf.m_synthMaps[0].width, 2u);
    EXPECT_EQ(btf.m_synthMaps[0].height, 1u);

    // A table one entry short or long of the maps is refused.
    for (const std::vector<std::uint32_t>& table :
        { std::vector<std::uint32_t> { 0 }, std::vector<std::uint32_t> { 0, 1, 0 } }) {
        SCOPED_TRACE(table.size());
        try {
            // The table needs two entries, so one and three both fail. The second table also names
            // a patch 1 that is not there, yet the error is the one about the size.
            btf.setPatches({ two }, table);
            ADD_FAILURE() << "accepted";
        } catch (const CarPaintError& error) {
            EXPECT_STREQ(error.what(), "Wrong synth table size");
        }
    }
}

TEST(FlakeBtf, NoFlakes)
{
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        bool expected;
    };
    Patch lit(1, 1, 1, 3);
    // Only the last channel is lit, so a test of the first channel alone would wrongly call this
    // texel black.
    lit.texel(0, 0, 0)[2] = Imath::half(0.25f);
    // Just two forms count as having no flakes: no patch at all, or exactly one patch of a single
    // black texel. Larger black patches still count as flakes, and so does a patch without pixels.
    const Case cases[] = {
        { "no patch", {}, true },
        { "one black texel of three channels", { Patch(1, 1, 1, 3) }, true },
        { "one lit texel", { lit }, false },
        { "two black texels", { Patch(1, 1, 1, 3), Patch(1, 1, 1, 3) }, false },
        { "a black 2 x 1 patch", { Patch(2, 1, 1, 3) }, false },
        { "one patch without pixels", { Patch() }, false },
    };
    for (const Case& c : cases) {
        FlakeBtf btf;
        btf.m_patches = c.patches;
        EXPECT_EQ(btf.hasNoFlakes(), c.expected) << c.what;
    }
    FlakeBtf empty;
    // An emptied record keeps one view and one map, so code that indexes view 0 or map 0 still
    // finds them.
    empty.makeEmpty(3);
    EXPECT_TRUE(empty.hasNoFlakes());
    EXPECT_EQ(empty.viewCount(), 1u);
    EXPECT_EQ(empty.m_synthMaps.size(), 1u);
}

TEST(FlakeBtf, TilesTransposeAndMirrorTheirPatch)
{
    // Twelve 4 x 4 tiles in a row, all showing patch 0 (texel (x, y) = 4 y +
    // x). Tile-local texel (1, 0) reads, after both orientation steps:
    const float unchanged = 1, transposed = 4, mirrored = 13, transposedMirrored = 8;
    // Transposing comes first, then y becomes 3 - y. Texel (1, 0) transposed is (0, 1) = 4, and
    // mirrored after that (0, 2) = 8. The reverse order would give (3, 1) = 7, so the 8 pins down
    // the order. Mirroring alone gives (1, 3) = 13.
    const float expected[12]
        = { transposedMirrored, unchanged, mirrored, transposedMirrored, mirrored, unchanged,
              transposedMirrored, mirrored, mirrored, transposed, mirrored, mirrored };
    FlakeBtf btf = frontalRecord(12, 1, 4);
    btf.setPatches({ countingPatch(4, 4, 1, 0.0f) }, std::vector<std::uint32_t>(12, 0));
    for (int tile = 0; tile < 12; ++tile) {
        FlakeTexelLookup lookup;
        // The row is 48 texels wide, so tile 2 is asked at x = 9.5: texel 9, which is local column
        // 1. The half texel keeps rounding away from the edges.
        btf.lookupTexel((4.0f * float(tile) + 1.5f) / 48.0f, 0.5f / 4.0f, lookup, 0);
        EXPECT_EQ(lookup.tiles[0], tile);
        float value = -1;
        btf.fetchTexel(btf.m_synthMaps[0], lookup, &value);
        EXPECT_EQ(value, expected[tile]) << tile;
    }
}

TEST(FlakeBtf, CoordinatesWrapAround)
{
    FlakeBtf btf = frontalRecord(4, 4, 2);
    btf.setPatches({ countingPatch(2, 2, 1, 0.0f) }, std::vector<std::uint32_t>(16, 0));
    struct Case {
        float u1, v1, u2, v2;
    };
    // The first pair lies on a texel edge, but 1.25 and 0.25 are exact in binary. The inexact last
    // pair lands inside a texel instead: 0.4 * 8 = 3.2 and 0.1 * 8 = 0.8, so rounding in the wrap
    // cannot change the result.
    for (const Case& c : { Case { 1.25f, 0.5f, 0.25f, 0.5f }, Case { 0.3f, -0.25f, 0.3f, 0.75f },
             Case { -2.6f, 3.1f, 0.4f, 0.1f } }) {
        FlakeTexelLookup a, b;
        btf.lookupTexel(c.u1, c.v1, a, 0);
        btf.lookupTexel(c.u2, c.v2, b, 0);
        EXPECT_EQ(a.tiles[0], b.tiles[0]) << c.u1 << " " << c.v1;
        EXPECT_EQ(a.positions[0][0], b.positions[0][0]) << c.u1 << " " << c.v1;
        EXPECT_EQ(a.positions[0][1], b.positions[0][1]) << c.u1 << " " << c.v1;
    }
    // u = 0.25 lies in tile column 1, u = 0 in column 0.
    FlakeTexelLookup quarter, zero;
    // Guards the loop above, which a lookup returning the same tile for all coordinates would also
    // pass.
    btf.lookupTexel(0.25f, 0.0f, quarter, 0);
    btf.lookupTexel(0.0f, 0.0f, zero, 0);
    EXPECT_NE(quarter.tiles[0], zero.tiles[0]);
}

TEST(FlakeBtf, ForeshorteningHalvesTheRowsAtSixtyDegrees)
{
    FlakeBtf btf;
    btf.initialize(1, 2, 2, 10, 10, 11.811024f, true);
    btf.m_viewDirections = { 0.0f, 0.0f, 1.0f, std::sqrt(0.75f), 0.0f, 0.5f };
    // Needs the view directions, and the table passed to setPatches must match its row counts. The
    // second view has cosine 0.5, so its 5 rows become 2.5, rounded up to 3. The table then has 25
    // + 15 = 40 entries.
    btf.computeRowsPerView();
    EXPECT_EQ(btf.m_rowsPerView, (std::vector<std::uint64_t> { 5, 3 }));
    EXPECT_FLOAT_EQ(btf.m_rowScales[1], 0.5f);
    // The y range of the slanted view is scaled too: v = 0.99 stays in row 2.
    btf.m_lightDirections = { 0.0f, 0.0f, 1.0f };
    btf.setPatches({ constantPatch(1.0f) }, std::vector<std::uint32_t>(5 * 5 + 5 * 3, 0));
    FlakeTexelLookup lookup;
    // The last argument picks the slanted view. v = 0.99 is 9.9 texels, scaled by 0.5 to 4.95, so
    // texel row 4 and tile row 2. Unscaled it would be tile row 4, beyond the 3 rows of this view.
    btf.lookupTexel(0.0f, 0.99f, lookup, 1);
    EXPECT_EQ(lookup.tiles[0], 2 * 5);
}

TEST(FlakeBtf, BilinearFilteringBlendsNeighbouringTiles)
{
    // Two tiles of 2 x 2 texels: patch 0 holds 1, patch 1 holds 3; x = 1.5
    // lies halfway between the last texel of tile 0 and the first of tile 1.
    FlakeBtf btf = frontalRecord(2, 1, 2);
    btf.m_bilinear = true;
    btf.setPatches({ constantPatch(1.0f), constantPatch(3.0f) }, { 0, 1 });
    FlakeTexelLookup lookup;
    btf.lookupTexel(1.5f / 4.0f, 0.25f, lookup, 0);
    EXPECT_FLOAT_EQ(
        lookup.weights[0] + lookup.weights[1] + lookup.weights[2] + lookup.weights[3], 1.0f);
    float value = 0;
    // Both rows hold the same constants, so only the horizontal blend counts: 0.5 * 1 + 0.5 * 3 =
    // 2.
    btf.fetchTexel(btf.m_synthMaps[0], lookup, &value);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST(FlakeBtf, IndicesFromFilesThatNameNothingReadAsBlack)
{
    // Patch index 7 of two patches, tile 1.
    FlakeBtf btf = frontalRecord(2, 1, 2);
    // setPatches checks the length of the table but accepts index 7, so the bad index has to be
    // caught when it is read.
    btf.setPatches({ constantPatch(1.0f), constantPatch(3.0f) }, { 0, 7 });
    btf.precompute(false, nullptr);
    EXPECT_EQ(evaluate(btf, up, up, 0.1f, 0.1f), std::vector<float> { 1.0f });
    EXPECT_EQ(evaluate(btf, up, up, 0.6f, 0.1f), std::vector<float> { 0.0f });

    // Light interpolation cells naming lights 0, 5 and -2 of a single light,
    // in both evaluation paths: only light 0 adds.
    for (const bool interpolate : { false, true }) {
        SCOPED_TRACE(interpolate);
        FlakeBtf lit = frontalRecord(1, 1, 2);
        lit.setPatches({ constantPatch(1.0f) }, { 0 });
        lit.precompute(false, nullptr);
        lit.m_viewInterpolation = interpolate;
        const std::int32_t count = 4;
        std::vector<utils::ScatteredDataInterpolator::Cell> cells(12);
        // All cells are alike, so the result does not depend on where the light falls in the grid.
        for (auto& cell : cells)
            cell = { { 5, 0, -2 }, { 0.5f, 0.25f, 0.25f } };
        setDiskCells(lit.m_lightInterpolator, count, cells);
        // The single-view path takes the largest weight: light 5.
        const std::vector<float> value = evaluate(lit, up, up, 0.1f, 0.1f);
        ASSERT_EQ(value.size(), 1u);
        // The weights of the missing lights are lost, not shared out: interpolation keeps 0.25 for
        // light 0 and does not scale it back to 1. The other path looks only at light 5, which
        // does not exist, and gives 0.
        EXPECT_FLOAT_EQ(value[0], interpolate ? viewWeight(1.0f) * 0.25f : 0.0f);
    }
}

TEST(FlakeBtf, EmptyRecordEvaluatesToZero)
{
    FlakeBtf btf;
    btf.makeEmpty(3);
    btf.precompute(true, nullptr);
    // Unit vectors from the normal down to the horizon (z = 0), paired in all ways for view and
    // light, so that no angle yields anything but 0 or leaves the -1 of the helper.
    const float directions[][3]
        = { { 0, 0, 1 }, { 0.6f, 0, 0.8f }, { 0, -0.8f, 0.6f }, { 0.96f, 0.28f, 0 } };
    for (const auto& view : directions)
        for (const auto& light : directions)
            for (const bool interpolate : { false, true }) {
                btf.m_viewInterpolation = interpolate;
                EXPECT_EQ(evaluate(btf, view, light, 0.3f, 0.7f), std::vector<float>(3, 0.0f));
            }
}

TEST(FlakeBtf, ASingleFrontalViewFadesWithTheViewAngle)
{
    FlakeBtf btf = frontalRecord(1, 1, 2);
    btf.setPatches({ constantPatch(1.0f) }, { 0 });
    btf.precompute(false, nullptr);
    const float light[3] = { 0.0f, 0.0f, 1.0f };
    for (const float theta : { 0.0f, 0.3f, 0.9f, 1.4f }) {
        const float view[3] = { std::sin(theta), 0.0f, std::cos(theta) };
        const std::vector<float> value = evaluate(btf, view, light, 0.2f, 0.2f);
        // The angle is mapped linearly to x: theta = 0.9 gives x = 0.427 and a weight of about
        // 0.63, while 1.4 is close to grazing and keeps only about 0.06.
        EXPECT_NEAR(value[0], viewWeight(1.0f - theta / (pi / 2)), 1e-5f) << theta;
    }
}

TEST(FlakeBtf, LightsOutsideTheDiskAddNothing)
{
    FlakeBtf btf = frontalRecord(1, 1, 2);
    btf.setPatches({ constantPatch(1.0f) }, { 0 });
    btf.precompute(false, nullptr);
    // Each cell gives light 0 its full weight, so a result of 0 can only come from a light point
    // outside these cells.
    setDiskCells(btf.m_lightInterpolator, 4,
        std::vector<utils::ScatteredDataInterpolator::Cell>(12, { { 0, 0, 0 }, { 1, 0, 0 } }));
    EXPECT_EQ(evaluate(btf, up, up, 0.5f, 0.5f), std::vector<float> { 1.0f });
    // Below the horizon the parabolic point leaves the grid: the default
    // cell, whose weights are all 0.
    const float below[3] = { 0.98f, 0.0f, -0.2f };
    EXPECT_EQ(evaluate(btf, up, below, 0.5f, 0.5f), std::vector<float> { 0.0f });
}

TEST(FlakeBtf, BottomLeftOriginMirrorsV)
{
    FlakeBtf btf = frontalRecord(1, 4, 2);
    btf.setPatches(
        { constantPatch(1.0f), constantPatch(2.0f), constantPatch(3.0f), constantPatch(4.0f) },
        { 0, 1, 2, 3 });
    btf.precompute(false, nullptr);
    const lumf::ImageOrigin bottom(lumf::ImageOrigin::BOTTOM_LEFT);
    const lumf::ImageOrigin top(lumf::ImageOrigin::TOP_LEFT);
    // The right side passes no origin and a negated v. -0.1 wraps to 0.9, and 0.9 * 4 rows = 3.6
    // is row 3, which shows the patch holding 4.
    EXPECT_EQ(evaluate(btf, up, up, 0.1f, 0.1f, &bottom), evaluate(btf, up, up, 0.1f, -0.1f));
    EXPECT_EQ(evaluate(btf, up, up, 0.1f, 0.1f, &bottom), std::vector<float> { 4.0f });
    EXPECT_EQ(evaluate(btf, up, up, 0.1f, 0.1f, &top), std::vector<float> { 1.0f });
}

TEST(FlakeBtf, RoughnessScaleKeepsTheFrontalPair)
{
    // Light and view along the normal stay there whatever the scale; a
    // scale below 1 widens the half vector's angle until the light cannot
    // leave the binder, which gives no flake value.
    FlakeBtf btf = frontalRecord(1, 1, 2);
    btf.setPatches({ constantPatch(1.0f) }, { 0 });
    btf.precompute(false, nullptr);
    btf.m_viewInterpolation = false;
    // Changed after precompute and without calling it again, because the scale is applied during
    // evaluation.
    btf.m_roughScale = 0.2f;
    EXPECT_EQ(evaluate(btf, up, up, 0.3f, 0.3f), std::vector<float> { 1.0f });
    const float slanted[3] = { 0.6f, 0.0f, 0.8f };
    EXPECT_EQ(evaluate(btf, up, slanted, 0.3f, 0.3f), std::vector<float> { 0.0f });
    btf.m_roughScale = 1.0f;
    // Same directions as the black result above, so the scale alone caused that 0.
    EXPECT_EQ(evaluate(btf, up, slanted, 0.3f, 0.3f), std::vector<float> { 1.0f });
}

} // namespace
} // namespace MIRAVEL::carpaint
