/*
 * Evaluates a car paint reflectance for two directions given in a frame whose Z axis is the
 * normal. evaluateBrdf computes one brightness from the diffuse part and the lobes of the selected
 * model, multiplies it by the coat transmission and a scale, and tints it with a colour table
 * indexed by half and difference angle. The lobe functions already include the cosine of b, so
 * callers must not apply it again.
 */
#include <miravel/cpa2/CarPaint2.h>

#include <miravel/brdf/ClearCoatModels.h>

#include "../CarPaintGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::cpa2 {

namespace {

using carpaint::dot;
using carpaint::halfPi;
using carpaint::pi;
/// The smallest F0 a normalised Fresnel term is divided by.
constexpr float minF0 = 1e-8f;

/// The normalised A + B; false when they cancel.
bool halfVector(const float* a, const float* b, float* h)
{
    for (int i = 0; i < 3; ++i)
        h[i] = a[i] + b[i];
    const float length = std::sqrt(dot(h, h));
    if (!(length > 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        h[i] /= length;
    return true;
}

bool isNormalized(const CarPaintBRDF& brdf)
{
    return brdf.fresnelVariant.isSet()
        && brdf.fresnelVariant.value() == FresnelVariantBase::Schlick1994Normalized;
}

// Keeps the loops inside the lobes array; a negative count means no lobes.
int usedLobes(const CarPaintBRDF& brdf)
{
    return std::clamp(brdf.lobeCount, 0, CarPaintBRDF::maxLobes);
}

float pow5(float x)
{
    const float x2 = x * x;
    return x2 * x2 * x;
}

} // namespace

float evaluateCookTorranceLobes(const CarPaintBRDF& brdf, const float* a, const float* b)
{
    // The diffuse part is computed first so that the early exits below still return it.
    float result = brdf.diffuse / pi * b[2];
    float h[3];
    if (!halfVector(a, b, h))
        return result;
    const float v = dot(a, h);
    // Grazing or opposite directions leave no lobe to evaluate.
    if (!(v > 0.0f) || !(a[2] > 0.0f) || !(h[2] > 0.0f))
        return result;
    // The V-cavity shadowing term, with both directions covered by the smaller cosine. The lower
    // clamp removes the lobe when b lies below the surface. For h[2] = 0.9, a smaller cosine of
    // 0.5 and v = 0.95 it is about 0.947.
    const float g = std::clamp(2.0f * h[2] * std::min(a[2], b[2]) / v, 0.0f, 1.0f);
    const float c2 = h[2] * h[2];
    const bool normalized = isNormalized(brdf);
    for (int l = 0; l < usedLobes(brdf); ++l) {
        const CarPaintBRDF::Lobe& lobe = brdf.lobes[l];
        float f = std::clamp(pow5(1.0f - v) * (1.0f - lobe.f0) + lobe.f0, 0.0f, 1.0f);
        // Dividing after the clamp lets a normalised lobe exceed 1; the floor covers an F0 of
        // zero.
        if (normalized)
            f /= std::max(lobe.f0, minF0);
        const float m2 = lobe.roughness * lobe.roughness;
        if (!(m2 > 0.0f))
            continue;
        // Beckmann distribution without its 1 / pi, which follows in the next statement. The
        // exponent is -tan^2 / m2: c2 = 0.8 and m2 = 0.25 give exp(-1) / 0.16, about 2.3. Lobes
        // with no roughness were skipped above because m2 is a divisor.
        const float d = std::exp((c2 - 1.0f) / (m2 * c2)) / (c2 * m2 * c2);
        result += d * f * g / (a[2] * pi) * lobe.weight;
    }
    return result;
}

float evaluateGgxLobes(const CarPaintBRDF& brdf, const float* a, const float* b)
{
    float h[3];
    if (!halfVector(a, b, h))
        return 0.0f;
    const float v = dot(a, h);
    // This exit returns no diffuse part either, unlike the one in evaluateCookTorranceLobes.
    if (v < 0.0f)
        return 0.0f;
    float result = brdf.diffuse / pi * b[2];
    if (!(a[2] > 0.0f))
        return result;
    const float t = h[2];
    const float t2 = t * t;
    const float p = pow5(1.0f - v);
    const bool normalized = isNormalized(brdf);
    for (int l = 0; l < usedLobes(brdf); ++l) {
        const CarPaintBRDF::Lobe& lobe = brdf.lobes[l];
        // This is the squared GGX width, so the formulas below use it without squaring it again.
        const float alpha = lobe.roughness * lobe.roughness;
        if (!(alpha > 0.0f))
            continue;
        float f = std::clamp(p * (1.0f - lobe.f0) + lobe.f0, 0.0f, 1.0f);
        if (normalized)
            f /= std::max(lobe.f0, minF0);
        // The product of the separable Smith terms of both directions, each 1 when its cosine is
        // 1.
        const float g = 2.0f * a[2] / (a[2] + std::sqrt((1.0f - alpha) * a[2] * a[2] + alpha))
            * 2.0f * b[2] / (b[2] + std::sqrt((1.0f - alpha) * b[2] * b[2] + alpha));
        const float e = alpha / (1.0f - t2 + t2 * alpha);
        // Scaled to 1 at the peak; the missing 1 / (pi alpha) is part of the factor in the next
        // statement, where 0.07957747 is 1 / (4 pi). With alpha = 0.25 and t2 = 0.8, e is 0.625
        // and d about 0.39.
        const float d = t2 >= 1.0f ? 1.0f : e * e;
        result += 0.07957747f / (alpha * a[2]) * f * lobe.weight * d * g;
    }
    return result;
}

void evaluateBrdf(float* out, float scale, const CarPaintBRDF& brdf,
    const std::shared_ptr<brdf::ClearCoatTransmissionModel>& transmission, float ior,
    const float* normal, const CarPaintBRDF::ColorTable& table, const float* a, const float* b)
{
    float coat = 1.0f;
    // Without a model, or with an index of 1 or less, the coat leaves the light unchanged.
    if (transmission && ior > 1.0f) {
        // The model bends its arguments in place; the caller's stay.
        float light[3] = { b[0], b[1], b[2] };
        float view[3] = { a[0], a[1], a[2] };
        coat = transmission->evaluate(normal, ior, light, view);
    }
    float lobes = 0.0f;
    switch (brdf.model) {
    case 0:
        lobes = evaluateCookTorranceLobes(brdf, a, b);
        break;
    case 1:
        lobes = evaluateGgxLobes(brdf, a, b);
        break;
    default:
        // Thrown before out is touched, so the caller's buffer keeps its contents.
        throw std::runtime_error("Invalid model");
    }

    const std::size_t channels = table.getChannels();
    float h[3] = { 0.0f, 0.0f, 1.0f };
    halfVector(a, b, h);
    const float bLength = std::sqrt(dot(b, b));
    const float thetaH = std::acos(std::clamp(h[2], -1.0f, 1.0f));
    // b need not have unit length here, hence the division; a zero b counts as angle 0. The clamps
    // keep rounding from pushing acos out of its domain.
    const float thetaD
        = bLength > 0.0f ? std::acos(std::clamp(dot(h, b) / bLength, -1.0f, 1.0f)) : 0.0f;
    // Maps 0 to 90 degrees onto the table with texel centres at half steps: in a table 90 wide, 45
    // degrees lands at 44.5. An angle of 0 gives -0.5, half a texel before the first centre.
    const float x = thetaH / halfPi * float(table.getWidth()) - 0.5f;
    const float y = thetaD / halfPi * float(table.getHeight()) - 0.5f;
    std::fill_n(out, channels, 0.0f);
    table.sampleBilinear(x, y, out, false, false, channels, 0);
    // One factor scales all channels alike, so differences between channels come from the table
    // alone.
    const float factor = lobes * coat * scale;
    for (std::size_t c = 0; c < channels; ++c)
        out[c] *= factor;
}

} // namespace MIRAVEL::cpa2
