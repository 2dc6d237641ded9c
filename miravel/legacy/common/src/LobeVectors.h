#pragma once

#include <numbers>

// What the legacy lobes compute their directions with, in single precision
// as the original models do.
namespace MIRAVEL::legacy::common {

inline constexpr float pi = std::numbers::pi_v<float>;

/// The dot product of two 3-vectors.
inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace MIRAVEL::legacy::common
