/*
 * Evaluates four variants of the isotropic Ward lobe as a shared exponential times a
 * variant-specific factor. Each lobe function passes its factor as a lambda to lobe, which
 * evaluates it once the exponential is known to be non-zero. Half vectors are left unnormalised,
 * and the formulas divide their length out.
 */
#include <miravel/legacy/common/WardLobes.h>

#include "LobeVectors.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::legacy::common {

namespace {

// The grazing floor of the view cosine in the Ward92 and Duer06 factors.
constexpr float viewFloor = 0.1f;
constexpr float vrayFloor = 0.000001f;

// Returns early when the half vector is not above the surface or the exponential underflows to 0.
template <typename Factor>
float lobe(const float* n, float a, const float* l, const float* v, Factor factor)
{
    const float e = wardIsotropicExponential(n, a, l, v);
    return e == 0.0f ? 0.0f : e * factor();
}

} // namespace

float ward92Factor(const float* n, const float* v, float c)
{
    // c goes under a square root and so must not be negative.
    return 0.25f * std::sqrt(c / std::max(dot(n, v), viewFloor));
}

float wardDuer06Factor(const float* n, const float* v)
{
    return 0.25f / std::max(dot(n, v), viewFloor);
}

float wardBalanced10Factor(const float* n, const float* l, const float* v, float c)
{
    const float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float d = dot(n, h);
    if (d <= 0.0f)
        return 0.0f;
    const float d2 = d * d;
    // With n = l = v and c = 1, h has length 2, giving 4 · 1 / 16 = 0.25.
    return dot(h, h) * c / (d2 * d2);
}

float wardVRayFactor(const float* n, const float* v, float c)
{
    return 0.25f / std::max(std::max(dot(n, v), vrayFloor), c);
}

float wardIsotropicExponential(const float* n, float a, const float* l, const float* v)
{
    const float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float d = dot(n, h);
    if (d <= 0.0f)
        return 0.0f;
    // The bracket is minus the squared tangent of the angle between n and h. It is 0 when they
    // align, giving 1, and -1 at 45°, giving exp(-a).
    return std::exp((1.0f - dot(h, h) / (d * d)) * a);
}

float ward92Lobe(const float* n, float a, const float* l, const float* v, float c)
{
    return lobe(n, a, l, v, [&] { return ward92Factor(n, v, c); });
}

float wardDuer06Lobe(const float* n, float a, const float* l, const float* v, float)
{
    return lobe(n, a, l, v, [&] { return wardDuer06Factor(n, v); });
}

float wardBalanced10Lobe(const float* n, float a, const float* l, const float* v, float c)
{
    return lobe(n, a, l, v, [&] { return wardBalanced10Factor(n, l, v, c); });
}

float wardVRayLobe(const float* n, float a, const float* l, const float* v, float c)
{
    return lobe(n, a, l, v, [&] { return wardVRayFactor(n, v, c); });
}

} // namespace MIRAVEL::legacy::common
