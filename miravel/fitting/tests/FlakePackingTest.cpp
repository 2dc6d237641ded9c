/*
 * Checks how the patches of a flake record become shader textures and uniforms. Patches are ranked
 * by deviation in precompute and selected by a threshold, and the selected ones are laid out as
 * tiles followed by one spare tile. packFlakePatches writes that atlas with its mip levels, and
 * synthesizeFlakeTexture writes the tile position for each table entry. Both must use the same
 * threshold, since the synthesis texture points into the atlas. Numbered patches let the tests
 * recognise a patch by its texel values.
 */
#include <miravel/carpaint/FlakeBtf.h>
#include <miravel/carpaint/FlakePacking.h>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Preparing the flakes for the shaders: deviations, selection, texture
// sizes, the patch atlas with its mip levels and the synthesis texture.

namespace MIRAVEL::carpaint {
namespace {

using Half = Imath::half;
using Patch = FlakeBtf::Patch;
using Size = std::pair<std::uint64_t, std::uint64_t>;

/// Patch k of `size` texels holds (k + 1) / 256 + texel index / 4096.
Patch numberedPatch(std::uint64_t k, std::uint64_t size)
{
    // k + 1 keeps patch 0 from being black. Values below 0.5 are multiples of 1/4096 and therefore
    // exact in a half, which covers the 100 patches of 8 x 8 used below. With 4 x 4 texels no two
    // patches share a value, since 16/4096 = 1/256.
    Patch patch(size, size, 1, 1);
    for (std::uint64_t i = 0; i < size * size; ++i)
        patch.getData()[i] = Half(float(k + 1) / 256.0f + float(i) / 4096.0f);
    return patch;
}

/// `count` numbered patches of `size` texels, one view, one light, one tile.
FlakeBtf patchRecord(std::uint64_t count, std::uint64_t size)
{
    FlakeBtf btf;
    btf.initialize(1, size, size, size, size, 11.811024f, false);
    btf.m_viewDirections = { 0.0f, 0.0f, 1.0f };
    btf.m_lightDirections = { 0.0f, 0.0f, 1.0f };
    btf.m_lightPoints = { 0.5f, 0.5f };
    std::vector<Patch> patches;
    for (std::uint64_t k = 0; k < count; ++k)
        patches.push_back(numberedPatch(k, size));
    // The single tile names patch 0 only. The other patches are packed all the same, because the
    // selection goes by deviation and not by use in the maps.
    btf.setPatches(patches, { 0 });
    return btf;
}

std::vector<int> ints(const UniformMap& uniforms, const char* name)
{
    // A missing uniform throws in at() and one of another type throws in get(), so either fails
    // the calling test.
    return boost::get<std::vector<int>>(uniforms.at(name));
}

TEST(FlakePacking, TextureSizes)
{
    struct Case {
        std::uint64_t count, tileWidth, tileHeight;
        bool powerOfTwoOnly;
        Size expected;
    };
    // The count is compared with whole tiles: 160 x 128 holds 20 * 16 = 320 tiles of 8 x 8,
    // whereas 128 x 128 stops at 256, one short of 257. Small counts still get 128 x 128. A count
    // that fits nowhere does not fail, so a caller cannot assume that the returned size holds all
    // tiles.
    const Case cases[] = {
        // 101 tiles of 8 x 8: 128 x 128 holds 256.
        { 101, 8, 8, false, { 128, 128 } },
        // 257 tiles: the 1.25 step of 128 is the smallest area.
        { 257, 8, 8, false, { 160, 128 } },
        { 257, 8, 8, true, { 256, 128 } },
        // Nothing holds them: the largest square.
        { 1u << 30, 8, 8, false, { 14336, 14336 } },
        { 1u << 30, 8, 8, true, { 8192, 8192 } },
        // Six maps of 16 rows, one column each.
        { 6, 1, 16, false, { 128, 128 } },
        // A tile size of 0 counts as 1.
        { 100, 0, 0, true, { 128, 128 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            chooseTextureSize(c.count, c.tileWidth, c.tileHeight, c.powerOfTwoOnly), c.expected)
            << c.count << " " << c.tileWidth << " " << c.powerOfTwoOnly;
}

TEST(FlakePacking, DeviationRankingAndSelection)
{
    Patch flat(2, 2, 1, 1);
    EXPECT_EQ(patchStandardDeviation(flat), 0.0f);
    Patch twoValues(2, 1, 1, 1);
    twoValues.getData()[0] = Half(1.0f);
    twoValues.getData()[1] = Half(3.0f);
    // The squares are divided by the number of values, not by one less: mean 2, squares 1 and 1,
    // root of 2/2 = 1. The other formula would give 1.41.
    EXPECT_FLOAT_EQ(patchStandardDeviation(twoValues), 1.0f);
    // Without pixels there is nothing to average, and the result is 0 and not 0/0.
    EXPECT_EQ(patchStandardDeviation(Patch()), 0.0f);

    // Deviations 0.5, 0 and 2 for patches 0, 1, 2.
    FlakeBtf btf = patchRecord(3, 2);
    // Values alternate between -spread and spread, so the mean is 0 and the deviation equals the
    // spread exactly.
    for (const auto& [k, spread] : { std::pair { 0, 0.5f }, { 1, 0.0f }, { 2, 2.0f } }) {
        Patch& patch = btf.m_patches[std::size_t(k)];
        for (int i = 0; i < 4; ++i)
            patch.getData()[i] = Half(i % 2 ? spread : -spread);
    }
    // The ranking is built here from the patch data, so it has to follow the overwriting above.
    btf.precompute(false, nullptr);
    ASSERT_EQ(btf.m_patchRanking.size(), 3u);
    EXPECT_EQ(btf.m_patchRanking[0].first, 2);
    EXPECT_EQ(btf.m_patchRanking[1].first, 0);
    EXPECT_EQ(btf.m_patchRanking[2].first, 1);

    struct Case {
        float threshold;
        std::vector<std::uint32_t> expected;
    };
    // The threshold is inclusive: 0.5 still takes patch 0. A threshold of 0 takes all patches in
    // index order, while a larger one lists them in ranking order, here 2 before 0.
    for (const Case& c : { Case { 0.0f, { 0, 1, 2 } }, Case { 0.5f, { 2, 0 } },
             Case { 1.0f, { 2 } }, Case { 3.0f, {} } }) {
        // The 9 must be gone afterwards: the selection is replaced, not appended to.
        std::vector<std::uint32_t> selection { 9 };
        btf.selectPatches(c.threshold, selection);
        EXPECT_EQ(selection, c.expected) << c.threshold;
    }
}

TEST(FlakePacking, AtlasLayoutWithTheSpareTile)
{
    FlakeBtf btf = patchRecord(3, 8);
    // Receives one tile position per patch, counted in tiles and not texels, plus a last entry for
    // the spare tile.
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;
    EXPECT_EQ(btf.layoutPatchAtlas({ 2, 0 }, false, positions), Size(128, 128));
    using P = std::pair<std::int64_t, std::int64_t>;
    // Patch 1 is not selected: it shows the spare tile after the last one.
    EXPECT_EQ(positions, (std::vector<P> { { 1, 0 }, { 2, 0 }, { 0, 0 }, { 2, 0 } }));
    // With nothing selected the spare tile moves to (0, 0) and all three patches show it.
    btf.layoutPatchAtlas({}, false, positions);
    EXPECT_EQ(positions, (std::vector<P>(4, { 0, 0 })));
}

TEST(FlakePacking, SingleAtlasWithMipLevels)
{
    FlakeBtf btf = patchRecord(100, 8);
    btf.precompute(true, nullptr);
    // The full-size patches are not counted here: the three lists hold sizes 4, 2 and 1, which
    // makes four levels in the atlas.
    ASSERT_EQ(btf.m_patchMipLevels.size(), 3u);
    std::vector<utils::Texture<Half>> textures;
    UniformMap uniforms;
    packFlakePatches(btf, textures, 0.0f, true, false, false, true, -1, uniforms);

    const int C = 128, B = 128;
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].getWidth(), std::uint64_t(C));
    EXPECT_EQ(textures[0].getHeight(), std::uint64_t(B + B / 2));
    EXPECT_EQ(boost::get<int>(uniforms.at("NUM_MIP_LEVELS")), 4);
    // Level 0 fills the top 128 x 128. The smaller levels stand side by side in the strip below
    // it, 64, 32 and 16 texels wide, so they start at x = 0, 64 and 96 and use 112 of the 128
    // columns.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("btf_mip_offsets")),
        (std::vector<float> { 0, 0, 0, B, C / 2, B, C / 2 + C / 4, B }));
    EXPECT_EQ(ints(uniforms, "btf_patch_size"), (std::vector<int> { 8, 8 }));
    EXPECT_EQ(ints(uniforms, "btf_patchtex_size"), (std::vector<int> { C, B }));

    // Patch 17 lies at tile (1, 1) of each level (16 tiles per row).
    const auto& atlas = textures[0];
    // 17 = 16 + 1 puts the corner at (8, 8) on level 0, (4, 4) on level 1 and (2, 2) on level 2,
    // each added to the offset of its level. This relies on threshold 0, which keeps the patches
    // in index order.
    EXPECT_EQ(*atlas.texel(8 + 3, 8 + 2, 0), btf.m_patches[17].getData()[2 * 8 + 3]);
    EXPECT_EQ(*atlas.texel(4 + 1, B + 4 + 1, 0), *btf.m_patchMipLevels[0][17].texel(1, 1, 0));
    EXPECT_EQ(*atlas.texel(C / 2 + 2, B + 2, 0), *btf.m_patchMipLevels[1][17].texel(0, 0, 0));
    // The 1 x 1 level stays black.
    EXPECT_EQ(float(*atlas.texel(C / 2 + C / 4, B, 0)), 0.0f);
    // The record does hold a value for the last level, so the black texel comes from the packing
    // and not from the data.
    EXPECT_NE(float(*btf.m_patchMipLevels[2][0].texel(0, 0, 0)), 0.0f);
}

TEST(FlakePacking, SizeLimitDropsTheLargeLevels)
{
    FlakeBtf btf = patchRecord(100, 8);
    btf.precompute(true, nullptr);
    std::vector<utils::Texture<Half>> textures;
    UniformMap uniforms;
    // Level 0 needs 128 x 192: over the limit; level 1 (64 x 96) is first.
    packFlakePatches(btf, textures, 0.0f, true, false, false, true, 150, uniforms);
    EXPECT_EQ(boost::get<int>(uniforms.at("NUM_MIP_LEVELS")), 3);
    // Offsets are relative to the first level kept: 64 x 64 at the origin, then 32 and 16 wide in
    // the strip at y = 64. The array keeps its eight numbers, with 0 for the dropped level.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("btf_mip_offsets")),
        (std::vector<float> { 0, 0, 0, 64, 32, 64, 0, 0 }));
    EXPECT_EQ(ints(uniforms, "btf_patch_size"), (std::vector<int> { 4, 4 }));
    // This is the size of the base level alone. The texture is 96 high because of the strip with
    // the smaller levels.
    EXPECT_EQ(ints(uniforms, "btf_patchtex_size"), (std::vector<int> { 64, 64 }));
    EXPECT_EQ(textures[0].getWidth(), 64u);
    EXPECT_EQ(textures[0].getHeight(), 96u);
}

TEST(FlakePacking, OneTexturePerLevel)
{
    FlakeBtf btf = patchRecord(3, 8);
    btf.precompute(true, nullptr);
    std::vector<utils::Texture<Half>> textures;
    UniformMap uniforms;
    packFlakePatches(btf, textures, 0.0f, true, false, false, false, -1, uniforms);
    ASSERT_EQ(textures.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(textures[i].getWidth(), 128u >> i) << i;
    EXPECT_EQ(ints(uniforms, "btf_patchtex_size"), (std::vector<int> { 128, 128 }));
    // Each level starts at the origin of its own texture. Patch 1 is the second tile, so on level
    // 1 with tiles of 4 its texel (3, 0) lies at x = 7.
    EXPECT_EQ(*textures[1].texel(4 + 3, 0, 0), *btf.m_patchMipLevels[0][1].texel(3, 0, 0));
    EXPECT_EQ(float(*textures[3].texel(0, 0, 0)), 0.0f);
}

TEST(FlakePacking, NoFlakesGiveBlackTexturesAndNoUniforms)
{
    FlakeBtf btf;
    btf.makeEmpty(3);
    // Both outputs start with old content, two textures here and a 9 below, so the test shows that
    // it is replaced.
    std::vector<utils::Texture<Half>> textures(2);
    utils::Texture<unsigned char> synthesis(4, 4, 1, 3);
    synthesis.getData()[0] = 9;
    UniformMap uniforms;
    packFlakePatches(btf, textures, 0.1f, true, false, false, true, -1, uniforms);
    synthesizeFlakeTexture(btf, synthesis, 0.1f, false, false, uniforms);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_EQ(float(textures[0].getData()[1]), 0.0f);
    EXPECT_EQ(synthesis.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_EQ(synthesis.getData()[0], 0);
    // Shader code that reads a name such as btf_patch_size has to cope with its absence in this
    // case.
    EXPECT_TRUE(uniforms.empty());
}

TEST(FlakePacking, SynthesisTextureHoldsOneColumnPerMap)
{
    // Two views, three lights, 4 x 4 tiles; 20 patches of 4 x 4 lie in the
    // first atlas row in index order. Map k, tile j names patch (16 k + j)
    // mod 20, except map 4, tile 5: patch 99, which does not exist.
    FlakeBtf btf;
    btf.initialize(1, 4, 4, 16, 16, 11.811024f, false);
    btf.m_viewDirections = { 0, 0, 1, 0.6f, 0, 0.8f };
    btf.m_lightDirections = { 0, 0, 1, 0.6f, 0, 0.8f, 0, 0.6f, 0.8f };
    std::vector<Patch> patches;
    for (int k = 0; k < 20; ++k)
        patches.push_back(numberedPatch(std::uint64_t(k), 4));
    std::vector<std::uint32_t> table;
    // 2 views * 3 lights give 6 maps of 4 * 4 = 16 tiles, so 96 entries. Map 2, tile 0 is entry 32
    // and names patch 12.
    for (std::uint32_t i = 0; i < 6 * 16; ++i)
        table.push_back(i % 20);
    table[4 * 16 + 5] = 99;
    btf.setPatches(patches, table);

    utils::Texture<unsigned char> texture;
    UniformMap uniforms;
    synthesizeFlakeTexture(btf, texture, 0.0f, false, false, uniforms);
    EXPECT_EQ(ints(uniforms, "btf_synthtex_size"), (std::vector<int> { 128, 128 }));
    ASSERT_EQ(texture.getWidth(), 128u);
    for (std::uint64_t k = 0; k < 6; ++k)
        for (std::uint64_t j = 0; j < 16; ++j) {
            const unsigned char* texel = texture.texel(k, j, 0);
            // The spare tile follows the 20 patches.
            const unsigned expected = k == 4 && j == 5 ? 20 : (16 * k + j) % 20;
            EXPECT_EQ(texel[0], expected) << k << " " << j;
            // Channel 0 is the tile column and channel 1 the tile row. 128 / 4 = 32 tiles fit in a
            // row, so the 20 patches and the spare tile all stay in row 0.
            EXPECT_EQ(texel[1], 0) << k << " " << j;
        }
    // The first column and the first row past the used 6 x 16 area stay 0.
    EXPECT_EQ(texture.texel(6, 0, 0)[0], 0);
    EXPECT_EQ(texture.texel(0, 16, 0)[0], 0);

    // Flipped rows: map 1, tile 0 at the last row.
    synthesizeFlakeTexture(btf, texture, 0.0f, true, false, uniforms);
    // The flip spans all 128 rows and not just the 16 used, so row 0 goes to row 127. Entry 16 of
    // the table names patch 16.
    EXPECT_EQ(texture.texel(1, 127, 0)[0], 16);
}

} // namespace
} // namespace MIRAVEL::carpaint
