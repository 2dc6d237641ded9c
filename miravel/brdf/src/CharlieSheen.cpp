/*
 * Evaluates a sheen lobe with a fitted shadowing term, gives the factor by which sheen dims what
 * lies below it, and maps roughness to and from a fitting variable. The evaluation also hands out
 * the albedo that the scale function takes. The fitting functions all work on 0.1 divided by the
 * roughness, so their bounds swap places: the largest roughness gives the smallest variable.
 * Roughness and its bounds must therefore be above zero.
 */
#include <miravel/brdf/CharlieSheen.h>

#include <miravel/brdf/EnergyCompensation.h>

#include <miravel/minimizer/BoundTransforms.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf::sheen {

namespace {

/// 0.01 degree in radians: views and lights closer to the horizon give 0.
constexpr float horizon = 0.00017453292f;
constexpr float invTwoPi = 0.15915494f;
/// The variable is this over the roughness.
constexpr float variableScale = 0.1f;
/// Mode 1 of the bound transforms clamps.
constexpr int clampingMode = 1;

// Each coefficient is a blend of two constants with weights u and t, which sum to 1. Roughness 1
// gives t = 0 and u = 1, leaving only the u constants.
float exponent(float mu, float t, float u)
{
    return (21.5473f * u + 25.3245f * t)
        / (1.0f + (3.82987f * u + 3.32435f * t) * std::pow(mu, 0.19823f * u + 0.16801f * t))
        + (-1.27393f * t - 1.9776f * u) * mu + (-4.32054f * u - 4.85967f * t);
}

} // namespace

float lambda(float cosine, float roughness)
{
    const float t = (1.0f - roughness) * (1.0f - roughness);
    const float u = 1.0f - t;
    const float mu = std::clamp(cosine, 0.0f, 1.0f);
    if (mu < 0.5f)
        return std::exp(exponent(mu, t, u));
    // The upper half mirrors the curve around 0.5. At mu = 0.5 the expression reduces to
    // exponent(0.5), so both branches meet without a jump.
    return std::exp(2.0f * exponent(0.5f, t, u) - exponent(1.0f - mu, t, u));
}

float evaluate(float& albedo, const float* normal, const float* light, const float* view,
    float cosLight, float roughness)
{
    float h[3] = { light[0] + view[0], light[1] + view[1], light[2] + view[2] };
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // Opposite light and view directions sum to zero; the half vector then stays zero instead of
    // becoming NaN.
    if (length != 0.0f)
        for (float& c : h)
            c /= length;
    const float cosView
        = std::clamp(normal[0] * view[0] + normal[1] * view[1] + normal[2] * view[2], 0.0f, 1.0f);
    const float cosHalf
        = std::clamp(normal[0] * h[0] + normal[1] * h[1] + normal[2] * h[2], 0.0f, 1.0f);
    // The albedo is written before the horizon test, so it is valid even when the result is 0.
    // Taking the larger of the two values keeps it unchanged when light and view cosines are
    // swapped.
    albedo = std::max(
        energy::sheenAlbedo(roughness, cosLight), energy::sheenAlbedo(roughness, cosView));
    if (cosView < horizon || cosLight < horizon)
        return 0.0f;
    const float inverse = 1.0f / roughness;
    const float d
        = (2.0f + inverse) * std::pow(std::sqrt(1.0f - cosHalf * cosHalf), inverse) * invTwoPi;
    // The light cosine is missing from the denominator, so the result already includes that
    // factor. The horizon test above keeps cosView away from zero.
    return d / (1.0f + lambda(std::abs(cosView), roughness) + lambda(std::abs(cosLight), roughness))
        / (4.0f * cosView);
}

// With a largest channel of 0.5 and an albedo of 0.2 the factor is 1 - 0.1 = 0.9. No channels give
// 1.
float scale(const float* color, int channels, float albedo)
{
    const float largest = channels > 0 ? *std::max_element(color, color + channels) : 0.0f;
    return 1.0f - std::clamp(largest, 0.0f, 1.0f) * albedo;
}

// For bounds 0.1 and 1 the variable is limited to 0.1 to 1: roughness 1 gives 0.1 and roughness
// 0.1 gives 1 before the transform.
float toVariable(float roughness, float lower, float upper)
{
    return minimizer::boundedToUnbounded(
        variableScale / roughness, variableScale / upper, variableScale / lower, clampingMode);
}

float fromVariable(float variable, float lower, float upper)
{
    return variableScale
        / minimizer::unboundedToBounded(
            variable, variableScale / upper, variableScale / lower, clampingMode);
}

// Above 0.9 the weight grows quadratically: with an upper bound of 1, roughness 1 gives 1 + 0 +
// 0.25 = 1.25. At the lower bound, if that is below 0.9, it is 1.001. The bounds must differ.
float regularizationWeight(float roughness, float lower, float upper)
{
    const float above = roughness > 0.9f ? 10.0f * (roughness - 0.9f) : 0.0f;
    return 1.0f + 0.001f * (upper - roughness) / (upper - lower) + 0.25f * above * above;
}

// The optional minimum can only raise the lower roughness bound. Since the variable is a
// reciprocal, that lowers the high end of its allowed range.
float boundPenalty(float variable, const float* minimum, float lower, float upper)
{
    const float smallest = minimum && *minimum > lower ? *minimum : lower;
    const float low = minimizer::boundedToUnbounded(
        variableScale / upper, variableScale / upper, variableScale / smallest, clampingMode);
    const float high = minimizer::boundedToUnbounded(
        variableScale / smallest, variableScale / upper, variableScale / smallest, clampingMode);
    return minimizer::boundViolationPenalty(variable, low, high);
}

} // namespace MIRAVEL::brdf::sheen
