/*
 * Turns the patches and synth maps of a FlakeBtf into textures and uniforms. packFlakePatches
 * copies the selected patches into an atlas, with mip levels either side by side in one texture or
 * in a texture each, and synthesizeFlakeTexture writes, for each synth map entry, the atlas tile
 * where its patch is found. Both derive the tile positions from selectPatches and
 * layoutPatchAtlas, so they must be given the same threshold and powerOfTwoOnly for the stored
 * tiles to match the atlas.
 */
#include <miravel/carpaint/FlakePacking.h>

#include <miravel/carpaint/FlakeBtf.h>
#include <miravel/legacy/common/HalfImageHelpers.h>

#include <miravel/utils/Logger.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace MIRAVEL::carpaint {

namespace {

using Half = Imath::half;
using HalfTexture = utils::Texture<Half>;
using Positions = std::vector<std::pair<std::int64_t, std::int64_t>>;
using Severity = ::base::logging::Severity;

struct Size {
    std::uint64_t width;
    std::uint64_t height;
};

/// A zero-filled image of these dimensions (resize keeps the old values
/// when the dimensions do not change).
template <typename T>
void resizeZeroed(
    utils::Texture<T>& texture, std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    texture.resize({ width, height, 1, channels });
    if (!texture.isEmpty())
        std::fill_n(texture.getData(), texture.getElementCount(), T(0));
}

/// The levels the atlas has: floor(log2) of the larger patch side plus one
/// with mip levels, but never more than the record has prepared.
int levelCount(const FlakeBtf& btf, Size patch, bool buildMipLevels)
{
    if (!buildMipLevels)
        return 1;
    int levels = 0;
    // A 48 x 20 patch gives a log2 of about 5.58, cut to 5, hence 6 levels; with 3 prepared mip
    // levels the result drops to 4. A side of 0 is passed over because its logarithm is not
    // finite.
    for (const std::uint64_t side : { patch.height, patch.width })
        if (side >= 1)
            levels = std::max(levels, static_cast<int>(std::log(float(side)) / std::log(2.0f)));
    return std::min(levels + 1, int(btf.m_patchMipLevels.size()) + 1);
}

// Mip level n is stored at index n - 1, so `level` may be at most m_patchMipLevels.size(), a limit
// that levelCount keeps.
const std::vector<FlakeBtf::Patch>& levelPatches(const FlakeBtf& btf, int level)
{
    return level == 0 ? btf.m_patches : btf.m_patchMipLevels[std::size_t(level - 1)];
}

Size levelPatchSize(const FlakeBtf& btf, int level)
{
    const auto& patches = levelPatches(btf, level);
    if (patches.empty())
        return { 0, 0 };
    return { patches.front().getWidth(), patches.front().getHeight() };
}

/// Copies the selected patches of one level to their tiles from (x0, y0).
void copySelected(const FlakeBtf& btf, int level, const std::vector<std::uint32_t>& selection,
    const Positions& positions, Size patch, std::uint64_t x0, std::uint64_t y0, bool flip,
    HalfTexture& target)
{
    const auto& patches = levelPatches(btf, level);
    for (const std::uint32_t index : selection) {
        if (index >= patches.size())
            continue;
        // Positions are looked up by patch index, not by place in the selection. With 16 x 16
        // patches, tile (2, 1) starts at x0 + 32, y0 + 16.
        const auto [column, row] = positions[index];
        copyRowsInto(target, x0 + patch.width * std::uint64_t(column),
            y0 + patch.height * std::uint64_t(row), patches[index], flip);
    }
}

std::vector<int> pair(std::uint64_t a, std::uint64_t b)
{
    return { int(a), int(b) };
}

// Puts the first level that fits at the origin and the smaller ones in a row beneath it, which is
// why the texture is one and a half times as high as that level. With a 256 x 128 base, the next
// levels start at (0, 128), (128, 128) and (192, 128).
void packSingleAtlas(const FlakeBtf& btf, HalfTexture& texture, int levels, Size atlas,
    const std::vector<std::uint32_t>& selection, const Positions& positions, bool flipRows,
    std::int32_t sizeLimit, UniformMap& uniforms)
{
    std::vector<float> offsets;
    std::uint64_t xOffset = 0;
    std::uint64_t yOffset = 0;
    std::optional<int> first;
    Size basePatch { 0, 0 };
    Size base { 0, 0 };
    const std::uint64_t channels = btf.m_patches.front().getChannels();
    for (int i = 0; i < levels; ++i) {
        const std::uint64_t C = atlas.width >> i;
        const std::uint64_t B = atlas.height >> i;
        // A negative limit means none. With a limit of 1024, a 2048 x 1024 atlas loses level 0 for
        // its width, while level 1 fits with 1024 x 768 including the strip below. Sizes shrink
        // with the level, so once one fits, the later ones do too.
        if (sizeLimit >= 0
            && (C > std::uint64_t(sizeLimit) || B + B / 2 > std::uint64_t(sizeLimit)))
            continue;
        const Size patch = levelPatchSize(btf, i);
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::info)
            << L"  Flakes-MipLevel " << i << L": patch-size=" << patch.width << L"x" << patch.height
            << L", offset=" << xOffset << L"," << yOffset;
        offsets.push_back(float(xOffset));
        offsets.push_back(float(yOffset));
        if (!first) {
            first = i;
            basePatch = patch;
            base = { C, B };
            resizeZeroed(texture, C, B + B / 2, channels);
        }
        if (patch.width == 1 && patch.height == 1)
            continue;
        copySelected(btf, i, selection, positions, patch, xOffset, yOffset, flipRows, texture);
        yOffset = base.height;
        xOffset
            = i == *first ? 0 : xOffset + std::max<std::uint64_t>(1, base.width >> (i - *first));
    }
    // Zero pairs at the end stand in for the skipped levels, so the offsets keep 2 * levels
    // entries whenever a level was kept. If none was, the texture is left as it came, and the
    // level count and sizes are 0.
    const int t = first.value_or(0);
    if (t > 0)
        offsets.insert(offsets.end(), std::size_t(2 * t), 0.0f);
    uniforms["NUM_MIP_LEVELS"] = first ? levels - t : 0;
    uniforms["btf_mip_offsets"] = offsets;
    uniforms["btf_patch_size"] = pair(basePatch.width, basePatch.height);
    uniforms["btf_patchtex_size"] = pair(base.width, base.height);
}

// Here each level has its own texture with tiles starting at the origin, so no offsets are needed
// and btf_patchtex_size gives the size of level 0 alone.
void packLevelTextures(const FlakeBtf& btf, std::vector<HalfTexture>& textures, int levels,
    Size atlas, const std::vector<std::uint32_t>& selection, const Positions& positions,
    bool flipRows, UniformMap& uniforms)
{
    uniforms["btf_patchtex_size"] = pair(atlas.width, atlas.height);
    textures.resize(std::size_t(levels));
    const std::uint64_t channels = btf.m_patches.front().getChannels();
    Size size = atlas;
    for (int i = 0; i < levels; ++i) {
        if (i > 0)
            size = { size.width / 2, size.height / 2 };
        const Size patch = levelPatchSize(btf, i);
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::info)
            << L"  Flakes-MipLevel " << i << L": patch-size=" << patch.width << L"x" << patch.height
            << L", mipmap-size=" << size.width << L"x" << size.height;
        HalfTexture& texture = textures[std::size_t(i)];
        resizeZeroed(texture, size.width, size.height, channels);
        if (patch.width == 1 && patch.height == 1)
            continue;
        copySelected(btf, i, selection, positions, patch, 0, 0, flipRows, texture);
    }
}

} // namespace

void packFlakePatches(const FlakeBtf& btf, std::vector<HalfTexture>& textures, float threshold,
    bool buildMipLevels, bool flipRows, bool powerOfTwoOnly, bool singleAtlas,
    std::int32_t sizeLimit, UniformMap& uniforms)
{
    if (btf.hasNoFlakes()) {
        // A single zero-extent atlas is avoided by handing out one 1 x 1 texture with three
        // channels; the uniforms stay untouched on this path.
        textures.assign(1, HalfTexture(1, 1, 1, 3));
        return;
    }
    const Size patch { btf.m_patches.front().getWidth(), btf.m_patches.front().getHeight() };
    std::vector<std::uint32_t> selection;
    btf.selectPatches(threshold, selection);
    Positions positions;
    const auto [width, height] = btf.layoutPatchAtlas(selection, powerOfTwoOnly, positions);
    MIRAVEL_LOG(utils::getGlobalLogger(), Severity::info)
        << L"  Use " << selection.size() << L" of " << btf.m_patches.size() << L" Patches!";
    const int levels = levelCount(btf, patch, buildMipLevels);
    if (singleAtlas) {
        textures.resize(1);
        packSingleAtlas(btf, textures.front(), levels, { width, height }, selection, positions,
            flipRows, sizeLimit, uniforms);
    } else {
        packLevelTextures(
            btf, textures, levels, { width, height }, selection, positions, flipRows, uniforms);
    }
}

// A synth map becomes a vertical strip one texel wide and rowsPerMap high, and strips fill the
// texture from left to right, then in the next band. With TW = 4 and 6 rows per map, map 5 (from
// 0) lands in column 1, rows 6 to 11. Red holds the atlas column, green the row, and blue stays 0.
void synthesizeFlakeTexture(const FlakeBtf& btf, utils::Texture<unsigned char>& texture,
    float threshold, bool flipRows, bool powerOfTwoOnly, UniformMap& uniforms)
{
    if (btf.hasNoFlakes()) {
        resizeZeroed(texture, 1, 1, 3);
        return;
    }
    std::vector<std::uint32_t> selection;
    btf.selectPatches(threshold, selection);
    Positions positions;
    btf.layoutPatchAtlas(selection, powerOfTwoOnly, positions);
    // The last position serves as the tile for synth indices that name no existing patch.
    const std::pair<std::int64_t, std::int64_t> spare = positions.back();

    const std::uint64_t maps = btf.viewCount() * btf.lightCount();
    const std::uint64_t rowsPerMap = btf.m_synthTilesX * btf.m_synthTilesY;
    const auto [TW, TH] = chooseTextureSize(maps, 1, rowsPerMap, powerOfTwoOnly);
    resizeZeroed(texture, TW, TH, 3);
    uniforms["btf_synthtex_size"] = pair(TW, TH);

    std::uint64_t column = 0;
    std::uint64_t rowOffset = 0;
    const std::size_t patchCount = btf.m_patches.size();
    for (const SynthMap& map : btf.m_synthMaps) {
        // Taking the smaller number keeps the loop inside `indices` even if a map's dimensions
        // promise more; texels without an entry stay zero.
        const std::uint64_t entries
            = std::min<std::uint64_t>(map.width * map.height, map.indices.size());
        for (std::uint64_t j = 0; j < entries && rowOffset + j < TH; ++j) {
            const std::uint32_t index = map.indices[j];
            const auto [atlasColumn, atlasRow] = index < patchCount ? positions[index] : spare;
            const std::uint64_t row = flipRows ? TH - 1 - (rowOffset + j) : rowOffset + j;
            unsigned char* texel = texture.texel(column, row, 0);
            texel[0] = static_cast<unsigned char>(atlasColumn & 0xff);
            texel[1] = static_cast<unsigned char>(atlasRow & 0xff);
        }
        if (column + 1 >= TW) {
            rowOffset += std::max<std::uint64_t>(rowsPerMap, 1);
            column = 0;
        } else {
            ++column;
        }
    }
}

} // namespace MIRAVEL::carpaint
