#pragma once

namespace MIRAVEL::brdf::detail {

/// The dot product of two 3-vectors stored as floats.
inline float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace MIRAVEL::brdf::detail
