#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>

// The per-channel composition of a model's terms: diffuse, specular lobe,
// Fresnel, energy compensation and sheen. The model's own `evaluate` and
// `evaluatePrepared` come down to it, and so does the decoders' evaluation of
// a texel. Arrays of `channels` floats are per channel; directions are three
// floats. Nothing is thrown here; the model's operations may throw.

namespace MIRAVEL::brdf {

/// Writes the cosine-weighted reflectance of every channel into `out`.
/// `specularAmount` scales the share of the specular lobe that energy
/// compensation redistributes (1 leaves the diffuse term whole). The sheen
/// lobe is added only when the model has one and both `sheenColor` and
/// `sheen` are given.
void evaluateBrdfModel(const LambertBasedBrdfModel<float>& model, float* out, int channels,
    const float* normal, float rotation, const float* diffuse, const float* specular,
    const float* lobe, const float* fresnel, const float* light, const float* view,
    float specularAmount, const float* sheenColor, const float* sheen);

/// The Fresnel-weighted specular colour of every channel at `cosine`: the
/// colour itself without Fresnel, one Fresnel factor on every channel, or a
/// Fresnel term per channel for coloured Fresnel.
void computeSpecularReflectance(const LambertBasedBrdfModel<float>& model, float* out, int channels,
    float cosine, const float* specular, const float* fresnel);

/// The model's factor on the diffuse term; for coloured Fresnel from the
/// single F0 = fresnel[0] times the largest specular colour value (0 without
/// channels).
float computeDiffuseEnergyFactor(const LambertBasedBrdfModel<float>& model, float cosLight,
    float cosView, const float* specular, int channels, const float* lobe, const float* fresnel);

/// Takes from the transmitted colour `transmission` what the specular
/// reflection at view `view` keeps back: per channel with coloured Fresnel
/// (weighted by `specularAmount`), else by the largest transmitted and
/// specular values, bounded so no channel turns negative. Unchanged without
/// Fresnel or for a black colour.
void attenuateTransmission(const LambertBasedBrdfModel<float>& model, float* transmission,
    int channels, const float* specular, const float* fresnel, const float* normal,
    const float* view, float specularAmount);

} // namespace MIRAVEL::brdf
