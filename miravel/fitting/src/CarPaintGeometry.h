#pragma once

// The angles and vectors of the car-paint models, in single precision as the
// models evaluate them.
namespace MIRAVEL::carpaint {

inline constexpr float pi = 3.1415927f;
inline constexpr float twoPi = 6.2831855f;
inline constexpr float halfPi = 1.5707964f;

/// The dot product of two 3-vectors.
inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace MIRAVEL::carpaint
