#pragma once

#include <ov/base/MatrixT.h>

#include <array>

namespace ov {

/// An xy chromaticity, x first.
using Chromaticity = MatrixT<float, 2, 1>;

/// The xy chromaticities of the red, green and blue primaries, in that order.
using Primaries = std::array<Chromaticity, 3>;

} // namespace ov
