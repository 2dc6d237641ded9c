#pragma once

#include <miravel/utils/Texture.h>

#include <lumf/decoding/TextureRecord.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <utility>
#include <vector>

// The two textures by which the shaders read a flake BTF: the patch atlas
// (the selected patches side by side, with their mip levels) and the
// synthesis texture (for every map, the atlas tile of each of its tiles),
// with the uniforms that describe them.

namespace MIRAVEL::carpaint {

class FlakeBtf;

using lumf::decoding::v1_9::detail::UniformMap;

/// The population standard deviation of all values of a half image, summed
/// in double precision; 0 for an empty image.
float patchStandardDeviation(const utils::Texture<Imath::half>& patch);

/// The smallest (width, height) from the fixed candidate sizes (128 to 8192,
/// with the 1.25, 1.5 and 1.75 steps unless `powerOfTwoOnly`) that holds
/// `count` tiles of tileWidth x tileHeight; the largest square when none
/// does. A tile size of 0 counts as 1.
std::pair<std::uint64_t, std::uint64_t> chooseTextureSize(
    std::uint64_t count, std::uint64_t tileWidth, std::uint64_t tileHeight, bool powerOfTwoOnly);

/// The patch atlas of the patches whose deviation reaches `threshold`: one
/// texture of all mip levels (`singleAtlas`; levels larger than a
/// non-negative `sizeLimit` are left out) or one texture per level. Writes
/// "NUM_MIP_LEVELS", "btf_mip_offsets", "btf_patch_size" and
/// "btf_patchtex_size". A record without flakes gives one black 1 x 1
/// texture of three channels and no uniforms. Needs a prepared record.
void packFlakePatches(const FlakeBtf& btf, std::vector<utils::Texture<Imath::half>>& textures,
    float threshold, bool buildMipLevels, bool flipRows, bool powerOfTwoOnly, bool singleAtlas,
    std::int32_t sizeLimit, UniformMap& uniforms);

/// The synthesis texture: one column of tiles per map, each texel the atlas
/// column and row (low 8 bits) of its patch; a patch index beyond the
/// patches names the black spare tile. Writes "btf_synthtex_size"; a record
/// without flakes gives one black 1 x 1 texel and no uniform.
void synthesizeFlakeTexture(const FlakeBtf& btf, utils::Texture<unsigned char>& texture,
    float threshold, bool flipRows, bool powerOfTwoOnly, UniformMap& uniforms);

} // namespace MIRAVEL::carpaint
