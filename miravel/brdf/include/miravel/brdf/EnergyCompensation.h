#pragma once

#include <miravel/brdf/BrdfModelTerms.h>

// Energy compensation of the GGX lobes: the factor on the diffuse term and
// the multiple-scattering term added to the specular, for roughness r (alpha,
// or sqrt(alpha_x alpha_y)) and F0. Every quotient is guarded; nothing
// throws. Thread-safe: the tables are constant data.

namespace MIRAVEL::brdf::energy {

/// E_d for the light and view cosines; 1 without compensation.
float diffuseFactor(
    EnergyCompensation kind, float cosLight, float cosView, float roughness, float f0);

/// The cosine-weighted multiple-scattering term M for the Fresnel-average
/// scale w; 0 without compensation, for w = 0, and with the fits for r = 0.
float multipleScattering(EnergyCompensation kind, float cosLight, float cosView, float roughness,
    float f0, float averageScale);

/// The pre-integrated tables, looked up with inputs clamped to [0, 1] and
/// linear interpolation along every axis.
float lobeEnergy(float sqrtRoughness, float cosine);
float averageLobeEnergy(float sqrtRoughness);
float averageSpecularAlbedo(float f0, float sqrtRoughness);
float specularAlbedo(float f0, float sqrtRoughness, float cosine);
/// The Charlie sheen albedo at sheen roughness s and cosine (unclamped
/// inputs, border indices clamped).
float sheenAlbedo(float sheenRoughness, float cosine);

} // namespace MIRAVEL::brdf::energy
