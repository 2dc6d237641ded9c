#pragma once

#include <ov/image/Half.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf {

/// The half nearest to `value`, a finite value past the half range as
/// ±65504. NaN and infinities stay NaN and infinities: the renderer counts
/// them and reads them as 0, where a saturated texel would draw as the
/// brightest half.
inline Imath::half saturatedHalf(float value)
{
    constexpr float largestHalf = 65504.0f;
    return Imath::half(std::isfinite(value) ? std::clamp(value, -largestHalf, largestHalf) : value);
}

} // namespace MIRAVEL::brdf
