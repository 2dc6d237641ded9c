#pragma once

#include <ov/color/MatrixT.h>

#include <array>

namespace ov {

/// An xy chromaticity, x first.
using Chromaticity = MatrixT<float, 2, 1>;

/// The xy chromaticities of the red, green and blue primaries, in that order.
using Primaries = std::array<Chromaticity, 3>;

/// A 3 x 3 colour matrix applied to column vectors.
using ColorMatrix = MatrixT<float, 3, 3>;

} // namespace ov
