/*
 * Evaluates specular lobes for unit vectors pointing away from the surface, and samples a Ward
 * lobe with its matching density. The lobes work from the half vector l + v, apart from Phong,
 * which mirrors the light. Configurations without a usable half vector return 0 before any
 * division by its cosines. The anisotropic Ward path runs from slopes through the exponential to
 * the variant's factor.
 */
#include <miravel/legacy/common/LegacyBrdfLobes.h>

#include <miravel/legacy/common/LegacyBrdfModels.h>
#include <miravel/legacy/common/WardLobes.h>

#include "LobeVectors.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::legacy::common {

namespace {

/// Scales to unit length; a zero vector stays as it is.
void normalizeInPlace(float* x)
{
    const float length = std::sqrt(dot(x, x));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            x[i] /= length;
}

void crossInto(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

float phongLobe(const float* n, float e, const float* l, const float* v)
{
    const float nl = dot(n, l);
    float r = 0.0f;
    // Sums the dot product of the mirrored light 2(n.l)n - l with v, without storing the mirrored
    // vector.
    for (int i = 0; i < 3; ++i)
        r += (2.0f * nl * n[i] - l[i]) * v[i];
    return r <= 0.0f ? 0.0f : std::pow(r, e);
}

float blinnPhongLobe(const float* n, float e, const float* l, const float* v)
{
    const float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float nh = dot(n, h);
    if (nh <= 0.0f)
        return 0.0f;
    // Only here is h brought to unit length; the sign test above does not need it, and it also
    // excludes a zero h.
    return std::pow(nh / std::sqrt(dot(h, h)), e);
}

float anisotropicBlinnPhongExponent(const float* h, float ex, float ey)
{
    // With h along the normal the quotient would be 0 / 0; an exponent of 0 makes the later power
    // 1, the lobe's peak.
    if (h[2] >= 1.0f)
        return 0.0f;
    // Reads h in a frame whose z axis is the normal. With ex = 100, ey = 10 and h = (0.6, 0, 0.8)
    // this is 36 / 0.36 = 100, so a tilt purely along x gets exactly ex.
    return (ex * h[0] * h[0] + ey * h[1] * h[1]) / (1.0f - h[2] * h[2]);
}

float wardFactor(WardVariant variant, const float* n, const float* l, const float* v, float c)
{
    switch (variant) {
    case WardVariant::ward92:
        return ward92Factor(n, v, c);
    case WardVariant::duer06:
        return wardDuer06Factor(n, v);
    case WardVariant::balanced10:
        return wardBalanced10Factor(n, l, v, c);
    case WardVariant::vray:
        return wardVRayFactor(n, v, c);
    }
    return 0.0f;
}

// Projects the half vector onto the plane at height 1 above the surface, giving its slopes along t
// and b. On false p is left unwritten, so callers must test the result first.
bool wardSlope(const float* n, const float* l, const float* v, float p[2])
{
    const float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float nh = dot(n, h);
    if (nh <= 0.0f)
        return false;
    const float up[3] = { 0.0f, 1.0f, 0.0f };
    float t[3];
    float b[3];
    crossInto(up, n, t);
    normalizeInPlace(t);
    crossInto(n, t, b);
    p[0] = dot(h, t) / nh;
    p[1] = dot(h, b) / nh;
    return true;
}

// Parameters are ordered sx, c, sy, with the covariance term in the middle.
float wardCovarianceDeterminant(const float* parameters)
{
    const float sx = parameters[0];
    const float c = parameters[1];
    const float sy = parameters[2];
    return sx * sx * sy * sy - c * c;
}

// With c = 0 this reduces to exp(-(p0² / sx² + p1² / sy²)). The determinant must be positive.
float anisotropicWardExponential(const float p[2], const float* parameters)
{
    const float sx = parameters[0];
    const float c = parameters[1];
    const float sy = parameters[2];
    const float d = wardCovarianceDeterminant(parameters);
    // p.(S⁻¹ p) with S⁻¹ = ((sy², −c), (−c, sx²)) / d.
    const float quadratic
        = (sy * sy * p[0] * p[0] - 2.0f * c * p[0] * p[1] + sx * sx * p[1] * p[1]) / d;
    return std::exp(-quadratic);
}

float anisotropicWardLobe(WardVariant variant, const float* n, const float* parameters,
    const float* l, const float* v, float c)
{
    float p[2];
    if (!wardSlope(n, l, v, p))
        return 0.0f;
    const float e = anisotropicWardExponential(p, parameters);
    return e == 0.0f ? 0.0f : e * wardFactor(variant, n, l, v, c);
}

template <typename Fresnel>
float cookTorranceLobe(
    const float* n, float m, float fresnelParameter, const float* l, const float* v, float c)
{
    float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    normalizeInPlace(h);
    const float nh = std::max(0.0f, dot(n, h));
    const float nv = std::max(0.0f, dot(n, v));
    const float vh = std::max(0.0f, dot(v, h));
    // The formula divides by each of them.
    if (nh <= 0.0f || nv <= 0.0f || vh <= 0.0f)
        return 0.0f;
    const float d = MicrofacetBeckmann<float>::value(nh, m);
    const float f = Fresnel::value(vh, fresnelParameter);
    const float g = GeometryCookTorrance<float>::value(nh, c, nv, vh);
    return d * f * g / (pi * nv);
}

// The template body is visible only in this source file, so a further Fresnel type needs its own
// instantiation here.
template float cookTorranceLobe<FresnelFull<float>>(
    const float*, float, float, const float*, const float*, float);
template float cookTorranceLobe<FresnelSchlick<float>>(
    const float*, float, float, const float*, const float*, float);

float wardPdf(float a2, float hv, float ct, float t)
{
    // The lower bound keeps the density above zero far out in the tail, where exp would otherwise
    // underflow.
    const float e = std::clamp(-t * t / a2, -30.0f, 30.0f);
    return std::exp(e) / (4.0f * pi * a2 * hv * ct * ct * ct);
}

float wardPairPdf(float a, const float* o, const float* v, const float* n)
{
    float h[3] = { o[0] + v[0], o[1] + v[1], o[2] + v[2] };
    normalizeInPlace(h);
    const float ct = std::clamp(dot(h, n), -1.0f, 1.0f);
    // Recovers tan from the cosine; the max absorbs a ct² that rounds to just above 1.
    return wardPdf(a * a, dot(o, h), ct, std::sqrt(std::max(0.0f, 1.0f - ct * ct)) / ct);
}

float sampleWardLobe(float a, float y, float z, const float* v, float* o, const float* t,
    const float* b, const float* n)
{
    // Inverts the lobe's distribution: y = 1 gives the normal itself, and the floor of 1e-8 keeps
    // the logarithm finite, limiting tanTheta to about 4.29 a.
    const float tanTheta = a * std::sqrt(-std::log(std::max(y, 1e-8f)));
    const float theta = std::atan(tanTheta);
    const float phi = 2.0f * pi * z;
    const float sinTheta = std::sin(theta);
    const float cosTheta = std::max(0.0f, std::cos(theta));
    float h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = t[i] * std::cos(phi) * sinTheta + b[i] * std::sin(phi) * sinTheta + n[i] * cosTheta;
    float hv = dot(h, v);
    // Turning h to the side of v leaves the mirrored direction unchanged, because h enters it
    // twice, but keeps hv non-negative for the density.
    if (hv < 0.0f) {
        for (float& x : h)
            x = -x;
        hv = -hv;
    }
    for (int i = 0; i < 3; ++i)
        o[i] = 2.0f * hv * h[i] - v[i];
    normalizeInPlace(o);
    // The direction has been written to o even when the returned density is 0, so callers must
    // check the density before using it.
    return o[2] > 0.0f ? wardPdf(a * a, hv, cosTheta, tanTheta) : 0.0f;
}

} // namespace MIRAVEL::legacy::common
