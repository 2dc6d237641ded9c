#pragma once

// The lobe formulas of the legacy analytic BRDF models, as free functions on
// float vectors of three: the normal n, the light l and the view v, unit
// length, pointing away from the surface; c is max(0, n.l) from the caller.
// The GLSL body of the legacy SVBRDF decoder carries the same formulas.

namespace MIRAVEL::legacy::common {

/// (R.v)^e with R the mirror of l about n; 0 when R.v <= 0.
float phongLobe(const float* n, float e, const float* l, const float* v);
/// (n.H / |H|)^e with H = l + v; 0 when n.H <= 0.
float blinnPhongLobe(const float* n, float e, const float* l, const float* v);
/// The exponent of the anisotropic Blinn-Phong lobe for the normalised
/// half vector h in the directions' own frame: (ex hx² + ey hy²) / (1 − hz²),
/// 0 when hz >= 1.
float anisotropicBlinnPhongExponent(const float* h, float ex, float ey);

/// Which factor G multiplies the Ward exponential (WardLobes.h).
enum class WardVariant { ward92, duer06, balanced10, vray };
float wardFactor(WardVariant variant, const float* n, const float* l, const float* v, float c);

/// The tangent-plane slope p = (H.t, H.b) / n.H of the anisotropic Ward
/// lobe in the frame t = normalize((0, 1, 0) × n), b = n × t. False when
/// n.H <= 0.
bool wardSlope(const float* n, const float* l, const float* v, float p[2]);
/// exp(−p.(S⁻¹ p)) for the covariance S = ((sx², c), (c, sy²)).
float anisotropicWardExponential(const float p[2], const float* parameters);
/// sx² sy² − c², the determinant of S.
float wardCovarianceDeterminant(const float* parameters);
/// The anisotropic Ward lobe without normalisation: the exponential times
/// the variant's factor, 0 when n.H <= 0 or the exponential is 0.
float anisotropicWardLobe(WardVariant variant, const float* n, const float* parameters,
    const float* l, const float* v, float c);

/// The isotropic Cook-Torrance lobe D F G / (pi n.v) of roughness m and a
/// Fresnel value of v.Ĥ; 0 when n.v, n.Ĥ or v.Ĥ is not positive.
template <typename Fresnel>
float cookTorranceLobe(
    const float* n, float m, float fresnelParameter, const float* l, const float* v, float c);

/// Sampling of the Ward lobe of width a: the density of a half vector with
/// v.h = hv, cos theta_h = ct and tan theta_h = t.
float wardPdf(float a2, float hv, float ct, float t);
/// The density of the direction o for the view v about the normal n.
float wardPairPdf(float a, const float* o, const float* v, const float* n);
/// Draws o for the view v from two random numbers y and z in the frame
/// (t, b, n); returns its density, 0 when o points below the plane z = 0.
float sampleWardLobe(float a, float y, float z, const float* v, float* o, const float* t,
    const float* b, const float* n);

} // namespace MIRAVEL::legacy::common
