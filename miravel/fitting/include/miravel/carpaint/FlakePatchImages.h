#pragma once

#include <miravel/utils/Texture.h>

#include <Imath/half.h>

#include <cstdint>

// Copying and halving the half-precision flake patches for the atlas.

namespace MIRAVEL::carpaint {

/// Copies every row r of `patch` into `target` at column x and row y + r, or
/// at row (target height - 1 - y - r) with `flip`. Rows, or parts of rows,
/// that fall outside the target are left out; nothing for an empty patch.
void copyPatchInto(utils::Texture<Imath::half>& target, std::uint64_t x, std::uint64_t y,
    const utils::Texture<Imath::half>& patch, bool flip);

/// `output` becomes (width / 2) x (height / 2) x 1 x channels of `source`,
/// each texel the 0.25-weighted sum of a 2 x 2 block, in half precision.
void halveImage(utils::Texture<Imath::half>& output, const utils::Texture<Imath::half>& source);

} // namespace MIRAVEL::carpaint
