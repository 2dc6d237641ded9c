/*
 * Combines the terms of a reflection model into per-channel colour for one light and view
 * direction. The lobe value is computed once; Fresnel, energy compensation and sheen are then
 * applied as far as the model reports them. Coloured Fresnel forces per-channel work, where other
 * models share one factor across the channels. A separate function dims transmitted light by the
 * share that is reflected.
 */
#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/GGXTerms.h>

#include "Dot3.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf {

namespace {

using detail::dot3;
using ggx::invPi;

/// The cosine between the view and the normalised half vector; a zero half
/// vector stays zero.
float halfViewCosine(const float* light, const float* view)
{
    float half[3] = { light[0] + view[0], light[1] + view[1], light[2] + view[2] };
    const float length = std::sqrt(dot3(half, half));
    if (length != 0.0f)
        for (float& c : half)
            c /= length;
    return std::max(0.0f, dot3(half, view));
}

} // namespace

// `out` needs room for `channels` values. Without Fresnel it receives the plain specular colour,
// and `cosine` and `fresnel` are not read.
void computeSpecularReflectance(const LambertBasedBrdfModel<float>& model, float* out, int channels,
    float cosine, const float* specular, const float* fresnel)
{
    if (!model.hasFresnel()) {
        std::copy(specular, specular + channels, out);
        return;
    }
    if (model.hasColoredFresnel()) {
        for (int c = 0; c < channels; ++c)
            out[c] = model.applyFresnel(cosine, specular[c], fresnel);
        return;
    }
    // The factor does not depend on the colour here, so one call with value 1 serves all channels.
    const float factor = model.applyFresnel(cosine, 1.0f, fresnel);
    for (int c = 0; c < channels; ++c)
        out[c] = factor * specular[c];
}

float computeDiffuseEnergyFactor(const LambertBasedBrdfModel<float>& model, float cosLight,
    float cosView, const float* specular, int channels, const float* lobe, const float* fresnel)
{
    if (!model.hasColoredFresnel())
        return model.energyCompensationFactor(cosLight, cosView, lobe, fresnel);
    // The diffuse part gets a single factor for all channels, so the strongest channel stands in
    // for the colour. With no channels this is 0 instead of a read past the end.
    const float largest = channels > 0 ? *std::max_element(specular, specular + channels) : 0.0f;
    const float f0 = largest * fresnel[0];
    return model.energyCompensationFactor(cosLight, cosView, lobe, &f0);
}

// `out` must not overlap the input colours: the Fresnel path overwrites it first and reads
// `diffuse` and `specular` again afterwards.
void evaluateBrdfModel(const LambertBasedBrdfModel<float>& model, float* out, int channels,
    const float* normal, float rotation, const float* diffuse, const float* specular,
    const float* lobe, const float* fresnel, const float* light, const float* view,
    float specularAmount, const float* sheenColor, const float* sheen)
{
    const float cosLight = std::max(0.0f, dot3(normal, light));
    const float cosView = std::max(0.0f, dot3(normal, view));
    const float diffuseWeight = cosLight * invPi;
    // The lobe receives the light cosine as an argument, which is why the sums below multiply only
    // the diffuse part by it.
    const float lobeValue = model.evaluateSpecular(normal, rotation, lobe, light, view, cosLight);

    if (!model.hasFresnel()) {
        for (int c = 0; c < channels; ++c)
            out[c] = diffuse[c] * diffuseWeight + lobeValue * specular[c];
    } else {
        // The Fresnel-weighted colour goes through `out` to spare a buffer.
        computeSpecularReflectance(
            model, out, channels, halfViewCosine(light, view), specular, fresnel);
        if (!model.hasEnergyPreservation()) {
            for (int c = 0; c < channels; ++c)
                out[c] = diffuse[c] * diffuseWeight + lobeValue * out[c];
        } else {
            const float a = specularAmount;
            // Blends towards 1 as the specular amount falls: a factor of 0.8 with amount 0.5 gives
            // 0.4 + 0.5 = 0.9, and amount 0 leaves the diffuse part unchanged.
            const float diffuseFactor = computeDiffuseEnergyFactor(model, cosLight, cosView,
                                            specular, channels, lobe, fresnel)
                    * a
                + (1.0f - a);
            const bool colored = model.hasColoredFresnel();
            // The 0 is a placeholder for coloured models, whose term is computed per channel in
            // the loop.
            const float sharedTerm = colored
                ? 0.0f
                : model.energyCompensationTerm(cosLight, cosView, lobe, fresnel, a);
            for (int c = 0; c < channels; ++c) {
                float term = sharedTerm;
                if (colored) {
                    const float f0 = fresnel[0] * specular[c];
                    term = model.energyCompensationTerm(cosLight, cosView, lobe, &f0, a);
                }
                out[c] = diffuse[c] * diffuseFactor * diffuseWeight + lobeValue * a * out[c] + term;
            }
        }
    }

    if (model.hasSheen() && sheenColor && sheen) {
        float albedo = 0.0f;
        // evaluateSheen has to run before getSheenScale, since it fills the `albedo` from which
        // the scale is derived.
        const float sheenValue = model.evaluateSheen(albedo, normal, light, view, cosLight, sheen);
        const float scale = model.getSheenScale(sheenColor, channels, albedo);
        for (int c = 0; c < channels; ++c)
            out[c] = out[c] * scale + sheenValue * sheenColor[c];
    }
}

void attenuateTransmission(const LambertBasedBrdfModel<float>& model, float* transmission,
    int channels, const float* specular, const float* fresnel, const float* normal,
    const float* view, float specularAmount)
{
    if (!model.hasFresnel() || channels <= 0)
        return;
    // The absolute value treats both sides of the surface alike.
    const float cosine = std::abs(dot3(normal, view));
    if (model.hasColoredFresnel()) {
        // One channel at a time: computeSpecularReflectance's coloured form
        // without a per-channel buffer.
        for (int c = 0; c < channels; ++c) {
            const float reflected = model.applyFresnel(cosine, specular[c], fresnel);
            // The floor at 0 keeps a strong reflection from turning the transmission negative.
            transmission[c] *= std::max(0.0f, 1.0f - specularAmount * reflected);
        }
        return;
    }
    // max_element needs at least one channel, which the check at the top ensures. Below the
    // threshold there is nothing left to attenuate.
    const float largest = std::min(1.0f, *std::max_element(transmission, transmission + channels));
    if (largest <= 1.1920929e-07f)
        return;
    const float f0 = fresnel[0];
    const float factor = model.applyFresnel(cosine, 1.0f, &f0);
    const float largestSpecular = *std::max_element(specular, specular + channels);
    float scale = 1.0f;
    if (model.isFresnelNormalized()) {
        // Limiting k to 1 - largest keeps the divisor 1 - k at no less than `largest`, hence above
        // 0. With k = 0.04 and a factor of 10 the scale is 0.6 / 0.96 = 0.625; full transmission
        // gives k = 0 and scale 1.
        const float k
            = std::min(1.0f - largest, std::clamp(largestSpecular, 0.0f, std::max(f0, 0.0f)));
        scale = (1.0f - k * factor) / (1.0f - k);
    } else {
        const float k = std::min((1.0f - largest) / f0, std::clamp(largestSpecular, 0.0f, 1.0f));
        // The factor includes F0 in this form, so the divisor does too: k = 1, f0 = 0.04 and a
        // factor of 0.52 give 0.48 / 0.96 = 0.5.
        scale = (1.0f - k * factor) / (1.0f - k * f0);
    }
    for (int c = 0; c < channels; ++c)
        transmission[c] *= scale;
}

} // namespace MIRAVEL::brdf
