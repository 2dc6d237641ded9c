#pragma once

#include <numbers>

// The angles and vectors of the car-paint models, in single precision as the
// models evaluate them.
namespace MIRAVEL::carpaint {

inline constexpr float pi = std::numbers::pi_v<float>;
inline constexpr float twoPi = 2.0f * pi;
inline constexpr float halfPi = 0.5f * pi;

/// The dot product of two 3-vectors.
inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace MIRAVEL::carpaint
