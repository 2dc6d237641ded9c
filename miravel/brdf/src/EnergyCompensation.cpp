/*
 * Estimates the energy that a single-scattering specular lobe loses and gives the factors that
 * make up for it. The policy picks the source of the losses: preintegrated tables or one of two
 * sets of polynomial fits. multipleScattering turns the losses into an extra lobe, and
 * diffuseFactor scales the diffuse part by what the specular part leaves over. The table lookups
 * are indexed by the square root of roughness, whereas these two functions take roughness itself
 * and convert it.
 */
#include <miravel/brdf/EnergyCompensation.h>

#include <miravel/brdf/FresnelTerms.h>

#include "PreintegratedTables.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf::energy {

namespace {

constexpr float invPi = 0.31830987f;
/// Below this a quotient's denominator counts as 0.
constexpr float tiny = 0.00001f;
/// The same for the Kulla-Conty fits.
constexpr float tinyFitDenominator = 0.0000001f;

/// The position of a clamped input on an axis of `size` entries: the floor
/// index, the ceiling index and the fraction between them.
struct AxisPosition {
    int lower, upper;
    float fraction;
};
// With 5 entries an input of 0.6 becomes 2.4, giving indices 2 and 3 and fraction 0.4. An input of
// 1 gives index 4 twice and fraction 0, so no read passes the end.
AxisPosition clampedPosition(float input, int size)
{
    const float x = std::clamp(input, 0.0f, 1.0f) * float(size - 1);
    const int lower = int(std::floor(x));
    return { lower, std::min(int(std::ceil(x)), size - 1), x - float(lower) };
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float lookup1(const float* table, int size, float x)
{
    const AxisPosition p = clampedPosition(x, size);
    return lerp(table[p.lower], table[p.upper], p.fraction);
}

// The table is square and stored row by row: x picks the rows, y the place within them.
float lookup2(const float* table, int size, float x, float y)
{
    const AxisPosition p = clampedPosition(x, size);
    const float* low = table + p.lower * size;
    const float* high = table + p.upper * size;
    return lerp(lookup1(low, size, y), lookup1(high, size, y), p.fraction);
}

/// The remaining energy 1 - E_avg of a policy and its per-direction loss.
struct Losses {
    float remaining;
    float view, light;
};

// The factors r and mu make the loss vanish for a smooth surface and at grazing angles; the clamp
// holds the fit within 0 to 1.
float fittedLoss(float r, float mu)
{
    const float p = (((4.51786f * mu - 13.70343f) * mu + 15.8884f) * mu - 9.11369f) * mu + 3.09507f;
    const float e = ((0.73343f * r - 2.6175f) * r + 2.772f) * r - 0.20277f;
    return std::clamp(p * 1.4594f * r * mu * e, 0.0f, 1.0f);
}

/// A Kulla-Conty fit's quotient: 1 for a vanishing denominator under a
/// numerator that does not vanish, never below 0.
float guardedFit(double numerator, double denominator)
{
    if (numerator > tiny && denominator < tinyFitDenominator)
        return 1.0f;
    // Reached with a numerator near 0 as well, so 0 / 0 gives 0 and not a NaN.
    if (denominator == 0.0)
        return 0.0f;
    return std::max(float(numerator / denominator), 0.0f);
}

// Takes square roots of r and mu, so neither may be negative. The sixth powers keep both terms
// from going below 0 even where the sums inside do.
float kullaContyLoss(float r, float mu)
{
    const float q = std::sqrt(r);
    const double n = std::pow(double(4.07985f * q - 0.170718f * std::sqrt(mu) - 11.5295f * r
                                  + 18.4967f * r * q - 9.23618f * r * r),
        6.0);
    const double d = std::pow(
        double(0.0632331f * mu + 3.1434f * q - 7.47567f * r + 13.0482f * r * q - 7.0401f * r * r),
        6.0);
    return guardedFit(n * std::pow(double(mu), 0.75), d + double(mu) * mu);
}

Losses losses(EnergyCompensation kind, float cosLight, float cosView, float r)
{
    switch (kind) {
    case EnergyCompensation::tables: {
        const float q = std::sqrt(r);
        const auto loss
            = [&](float mu) { return std::clamp(1.0f - lobeEnergy(q, mu), 0.0f, 1.0f); };
        // An average above 1 is cut to 1, so the remaining energy cannot turn negative.
        return { 1.0f - std::min(averageLobeEnergy(q), 1.0f), loss(cosView), loss(cosLight) };
    }
    case EnergyCompensation::fits: {
        // At r = 0 the average is 1 and nothing remains to be added; at r = 1 it is about 0.41,
        // which leaves 0.59.
        const float average = (((2.2268f - 0.83397f * r) * r - 1.8695f) * r - 0.113f) * r + 1.0f;
        return { 1.0f - std::min(average, 1.0f), fittedLoss(r, cosView), fittedLoss(r, cosLight) };
    }
    case EnergyCompensation::kullaContyFits: {
        const float q = std::sqrt(r);
        const float remaining = guardedFit(0.592665f * r * q, 1.0f - 1.47034f * q + 1.47196f * r);
        return { remaining, kullaContyLoss(r, cosView), kullaContyLoss(r, cosLight) };
    }
    case EnergyCompensation::none:
        break;
    }
    return { 0.0f, 0.0f, 0.0f };
}

} // namespace

float lobeEnergy(float sqrtRoughness, float cosine)
{
    return lookup2(tables::lobeEnergy, tables::lobeEnergySize, sqrtRoughness, cosine);
}

float averageLobeEnergy(float sqrtRoughness)
{
    return lookup1(tables::averageLobeEnergy, tables::lobeEnergySize, sqrtRoughness);
}

float averageSpecularAlbedo(float f0, float sqrtRoughness)
{
    return lookup2(tables::averageSpecularAlbedo, tables::specularAlbedoSize, f0, sqrtRoughness);
}

float specularAlbedo(float f0, float sqrtRoughness, float cosine)
{
    constexpr int size = tables::specularAlbedoSize;
    // f0 picks two neighbouring slices of size * size entries. Each is interpolated by roughness
    // and cosine, then the two results are blended.
    const AxisPosition p = clampedPosition(f0, size);
    const float* low = tables::specularAlbedo + p.lower * size * size;
    const float* high = tables::specularAlbedo + p.upper * size * size;
    return lerp(lookup2(low, size, sqrtRoughness, cosine),
        lookup2(high, size, sqrtRoughness, cosine), p.fraction);
}

float sheenAlbedo(float sheenRoughness, float cosine)
{
    constexpr int size = tables::sheenAlbedoSize;
    // Not clamped: the border indices are.
    const auto position = [](float input) {
        const float x = float(size - 1) * input;
        const float floorX = std::floor(x);
        const int lower = std::clamp(int(floorX), 0, size - 1);
        // Past the upper border both indices are the last entry, so the fraction has no effect:
        // with 5 entries an input of 1.1 gives x = 4.4 and reads entry 4 twice.
        return AxisPosition { lower, std::min(lower + 1, size - 1), x - floorX };
    };
    const AxisPosition s = position(sheenRoughness);
    const AxisPosition m = position(cosine);
    const auto row = [&](int index) {
        const float* entries = tables::sheenAlbedo + index * size;
        return lerp(entries[m.lower], entries[m.upper], m.fraction);
    };
    return lerp(row(s.lower), row(s.upper), s.fraction);
}

// Multiplies what the specular part leaves over for the light and the view direction and divides
// by its average. Swapping the two cosines gives the same result.
float diffuseFactor(
    EnergyCompensation kind, float cosLight, float cosView, float roughness, float f0)
{
    if (kind == EnergyCompensation::none)
        return 1.0f;
    if (kind == EnergyCompensation::tables) {
        const float q = std::sqrt(roughness);
        const float average = std::max(1.0f - averageSpecularAlbedo(f0, q), 0.0f);
        // Nothing is left for the diffuse part here, and the division below would blow up.
        if (average < tiny)
            return 0.0f;
        return std::max(1.0f - specularAlbedo(f0, q, cosLight), 0.0f)
            * std::max(1.0f - specularAlbedo(f0, q, cosView), 0.0f) / average;
    }
    // Both fit policies share this path. At f0 = 1 the average is 0 and the factor becomes 0; at
    // f0 = 0 it is 1.
    const float average
        = std::max(1.0f - (f0 + (-0.33263f * roughness - 0.072359f) * (1.0f - f0) * f0), 0.0f);
    if (average < tiny)
        return 0.0f;
    const float m = 1.0f - roughness;
    // Blends from the Schlick term at roughness 0, where p = 0, to its cosine-weighted mean at
    // roughness 1, where p = 1 and the direction no longer counts.
    const float p = 1.0f - m * m * m * m * m;
    const float e = (0.95238f * f0 + 0.04762f) * p;
    const auto albedo = [&](float mu) { return fresnelterm::schlick(mu, f0) * (1.0f - p) + e; };
    return std::max(1.0f - albedo(cosLight), 0.0f) * std::max(1.0f - albedo(cosView), 0.0f)
        / average;
}

float multipleScattering(EnergyCompensation kind, float cosLight, float cosView, float roughness,
    float f0, float averageScale)
{
    if (kind == EnergyCompensation::none)
        return 0.0f;
    const Losses l = losses(kind, cosLight, cosView, roughness);
    // Losses of 0.2 in both directions with 0.1 remaining give 0.04 / 0.1 / pi, about 0.127. A
    // vanishing loss gives no lobe and avoids a division by 0.
    const float lobe = l.remaining < tiny || l.view * l.light < tiny
        ? 0.0f
        : l.view * l.light / l.remaining * invPi;
    // The scale may push the mean Fresnel value past 1, and the cut keeps the bounces from gaining
    // energy.
    const float fresnelAverage = std::min((0.952381f * f0 + 0.047619f) * averageScale, 1.0f);
    const float kept = 1.0f - fresnelAverage * l.remaining;
    // Closed sum of the repeated bounces, each weakened by the mean Fresnel value. With that value
    // at 1, kept equals 1 - remaining and the factor is 1, so nothing is absorbed.
    const float fresnel
        = kept < tiny ? 0.0f : fresnelAverage * fresnelAverage * (1.0f - l.remaining) / kept;
    // The light's cosine is already included in the result, so a caller must not apply it again.
    return lobe * fresnel * cosLight;
}

} // namespace MIRAVEL::brdf::energy
