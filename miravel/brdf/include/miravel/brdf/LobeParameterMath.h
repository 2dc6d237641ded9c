#pragma once

#include <algorithm>
#include <cmath>

// The arithmetic the families share for their specular lobe parameters:
// width bounds, the normalised sharpness scale and the canonical order of an
// anisotropic width pair. Single precision throughout; no state.

namespace MIRAVEL::brdf::lobemath {

inline constexpr float sqrt2 = 1.4142135f;
inline constexpr float inverseSqrt2 = 0.70710677f;
inline constexpr float halfPi = 1.5707964f;

/// The rows of width bounds of the GGX and Ward lobes; row 0 is the widest
/// range, which the sharpness scale spans.
inline constexpr float widthLowerBounds[3] = { 0.003f, 0.095f, 0.003f };
inline constexpr float widthUpperBounds[3] = { 0.6f, 0.35f, 0.6f };

/// The fixed bounds of the Cook-Torrance roughness.
inline constexpr float roughnessLowerBound = 0.001f;
inline constexpr float roughnessUpperBound = 0.7f;

/// The number of octaves of the Phong exponents' sharpness scale.
inline constexpr float exponentOctaves = 14.0f;

/// Pairs whose widths differ by less than this ratio count as isotropic.
inline constexpr float isotropicRatio = 1.05f;

inline float clampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

/// The parameter at sharpness t (clamped to [0, 1]) on the scale from
/// `widest` (t = 0) to `narrowest` (t = 1).
inline float parameterAtSharpness(float t, float widest, float narrowest)
{
    const float s = clampUnit(t);
    return (1.0f - s) * widest + s * narrowest;
}

/// The inverse, clamped to [0, 1].
inline float sharpnessOfParameter(float parameter, float widest, float narrowest)
{
    return clampUnit((parameter - widest) / (narrowest - widest));
}

/// `value` / `factor` kept within [lower, upper].
inline float scaledWidth(float value, float factor, float lower, float upper)
{
    return std::clamp(value / factor, lower, upper);
}

/// A quarter turn towards zero: pi/2 less for a non-negative angle, more for
/// a negative one.
inline void rotateQuarter(float* rotation)
{
    *rotation += *rotation >= 0.0f ? -halfPi : halfPi;
}

/// Whether the pair (a, b) is close enough to isotropic to be averaged.
inline bool isNearlyIsotropic(float a, float b)
{
    return std::max(a, b) / std::min(a, b) < isotropicRatio;
}

/// A one-lobe pair in canonical form: averaged when nearly isotropic (the
/// rotation then 0), else the smaller width first, rotating a quarter turn
/// when they are swapped.
inline void snapWidthPair(float& a, float& b, float* rotation)
{
    if (isNearlyIsotropic(a, b)) {
        a = b = (a + b) * 0.5f;
        *rotation = 0.0f;
    } else if (a > b) {
        rotateQuarter(rotation);
        std::swap(a, b);
    }
}

/// The Cook-Torrance width measure of a roughness m: theta squared, theta =
/// acos(sqrt(1 - m)) with m clamped to [0, 1].
inline float roughnessWidth(float m)
{
    const float theta = std::acos(std::sqrt(1.0f - clampUnit(m)));
    return theta * theta;
}

/// Its inverse: sin squared of sqrt(width).
inline float roughnessFromWidth(float width)
{
    const float c = std::cos(std::sqrt(std::max(width, 0.0f)));
    return 1.0f - c * c;
}

} // namespace MIRAVEL::brdf::lobemath
