#pragma once

#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

// The 8-bit forms of the first car paint's textures for the two GLSL ES
// targets, which sample no half-precision textures.

namespace MIRAVEL::decode {

/// The scale of colour-table values into bytes: 1.0 becomes 84 and 3.0
/// becomes 254 (just below 85, so that 3.0 stays below 255).
inline constexpr float colorTableByteScale = 84.9999084f;

/// The w x h x d colour table as one w x (h d) x 1 byte image of its
/// channels, slices one below another: each value times
/// `colorTableByteScale`, clamped to [0, 255] and truncated (NaN gives 0).
void encodeColorTableBytes(
    const utils::Texture<Imath::half>& table, utils::Texture<unsigned char>& bytes);

/// The flake range the byte form spans.
inline constexpr float flakeByteMin = -0.03f;
inline constexpr float flakeByteMax = 1.5f;

/// Level 0 of the flake patches as a width x height x 1 x 3 byte image:
/// floor(sqrt(clamp((v - min) / (max - min), 0, 1)) 255 + 0.5) of the first
/// three channels. Throws std::runtime_error "Stride of given range is too
/// small" for fewer than 3 channels.
void encodeFlakeBytes(
    const utils::Texture<Imath::half>& patches, utils::Texture<unsigned char>& bytes);

} // namespace MIRAVEL::decode
