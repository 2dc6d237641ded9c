#pragma once

#include <algorithm>
#include <cmath>

// The Fresnel terms of the microfacet models. Single precision, no state.

namespace MIRAVEL::brdf::fresnelterm {

/// The smallest F0 a normalised term divides by: a texel of 0 in a Fresnel
/// texture would otherwise give infinity or NaN.
inline constexpr float smallestF0 = 1e-8f;

/// Schlick's approximation (1 - c)^5 (1 - f0) + f0.
inline float schlick(float cosine, float f0)
{
    const float m = 1.0f - cosine;
    const float m2 = m * m;
    return m2 * m2 * m * (1.0f - f0) + f0;
}

/// `value` divided by F0, never by less than smallestF0.
inline float normalizedByF0(float value, float f0)
{
    return value / std::max(f0, smallestF0);
}

/// The Fresnel term of the GGX and Ward classes for cosine c and value x:
/// S(c, F0) x; for coloured Fresnel S(c, F0 x), x being the channel's
/// colour. Normalised forms divide by F0 (coloured: S(c, x)). No clamp.
inline float defaultTerm(float cosine, float value, float f0, bool colored, bool normalized)
{
    if (colored)
        return normalized ? schlick(cosine, value) : schlick(cosine, f0 * value);
    const float term = schlick(cosine, f0) * value;
    return normalized ? normalizedByF0(term, f0) : term;
}

/// The unpolarised reflectance of a dielectric of relative index n at
/// cosine c: 1 below c = 0.008 and under total internal reflection.
inline float dielectric(float cosine, float n)
{
    if (cosine < 0.008f)
        return 1.0f;
    const float k = 1.0f - (1.0f - cosine * cosine) / (n * n);
    if (k < 0.0f)
        return 1.0f;
    const float cosT = std::sqrt(k);
    const float parallel = (cosT - n * cosine) / (n * cosine + cosT);
    const float perpendicular = (cosine - n * cosT) / (n * cosT + cosine);
    return 0.5f * (parallel * parallel + perpendicular * perpendicular);
}

} // namespace MIRAVEL::brdf::fresnelterm
