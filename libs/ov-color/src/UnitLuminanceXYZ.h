#pragma once

#include <ov/color/Colorimetry.h>

namespace ov {

/// The XYZ colour with Y = 1 of an xy chromaticity.
inline MatrixT<float, 3, 1> unitLuminanceXYZ(const Chromaticity& c)
{
    const float x = c[0], y = c[1];
    return { x / y, 1.0f, (1.0f - x - y) / y };
}

} // namespace ov
