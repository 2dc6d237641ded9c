#pragma once

#include <lumf/resource/Resource.h>

#include <ov/color/ColorFwd.h>

#include <optional>

namespace lumf::resource {

/// Image operations of the resource textures. Each writes only its output
/// argument; none keeps state, so any thread may call them on its own images.

/// For every texel of `dst`, copies channel min(srcChannel, src channels - 1)
/// of the same texel of `src` into channel min(dstChannel, dst channels - 1).
/// Both images have the same width, height and depth.
void copyChannel(
    FloatTexture& dst, std::uint64_t dstChannel, std::uint64_t srcChannel, const FloatTexture& src);

/// Writes into `out` the level `src`, which covers `srcMM`, as it must look
/// at the physical size `dstMM`: a larger size repeats it at the same texel
/// density, a smaller one crops it; then it is filtered to `pixelSize` when
/// one is given. Every layer of a multi-layer level is tiled alike. `out`
/// may be `src` only when no physical rescaling applies.
void resampleLevel(const FloatTexture& src, const PhysicalSize& srcMM, const PhysicalSize& dstMM,
    FloatTexture& out, const std::optional<TexelSize>& pixelSize);

/// Every level of `levels` through `transform` into a new level list; empty
/// when either is empty.
LevelListPtr transformLevels(const LevelListPtr& levels, const ov::ColorTransformPtr& transform);

/// dst += src and dst -= src element by element. Throw std::runtime_error
/// "Texture sizes do not match!" unless all four dimensions agree.
void addTexture(FloatTexture& dst, const FloatTexture& src);
void subtractTexture(FloatTexture& dst, const FloatTexture& src);

} // namespace lumf::resource
