#pragma once

// Directional albedo, grazing albedo and the F0 scale and bias of GGX
// lobes, integrated over the ring quadrature of step `step` (radians) for
// the view V (three doubles, V.z >= 0). One function per family; the
// options select the member. Degenerate lobes (alpha 0, F0 0) give 0 where
// a term would divide by 0; normalised Fresnel divides by max(F0, 1e-8).

namespace MIRAVEL::fitting {

struct LobeOptions {
    /// The two-width distribution form (also with equal widths).
    bool anisotropicForm = false;
    bool heightCorrelated = false;
    /// F / F0 instead of F (albedo and grazing kernels).
    bool normalizedFresnel = false;
    /// The Kulla-Conty term in the bias.
    bool multipleScattering = false;
};

/// The widths: alphaX = alphaY for one width.
struct LobeWidths {
    float alphaX;
    float alphaY;
};

/// S1 / max(S2, normaliser): the albedo, rescaled so that the albedo with
/// F = 1 never exceeds 1; 0 when the F = 1 sum is not positive.
float integrateLobeAlbedo(
    const LobeOptions& options, double step, const double* view, float f0, LobeWidths widths);
/// The horizon view's albedo times the grazing ramp of V (0 at 75 degrees,
/// 1 at 90); separable Smith only.
float integrateGrazingLobeAlbedo(
    const LobeOptions& options, double step, const double* view, float f0, LobeWidths widths);
/// The part of the albedo proportional to F0.
float integrateLobeScale(const LobeOptions& options, double step, const double* view, float f0,
    LobeWidths widths, float fresnelAverageScale);
/// The part independent of F0, plus the Kulla-Conty term when asked.
float integrateLobeBias(const LobeOptions& options, double step, const double* view, float f0,
    LobeWidths widths, float fresnelAverageScale);

/// The Kulla-Conty multiple-scattering lobe for the cosines of light and
/// view, roughness alpha, F0 and the Fresnel-average scale t.
double kullaContyMultipleScattering(
    double cosLight, double cosView, double alpha, double f0, double t);

} // namespace MIRAVEL::fitting
