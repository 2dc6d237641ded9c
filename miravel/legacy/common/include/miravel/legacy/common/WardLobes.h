#pragma once

// The Ward lobes shared by the legacy analytic models and the BRDF model
// family. Vectors are three floats: the normal n, the light l and the view v,
// unit length and pointing away from the surface; c is max(n.l, 0). The
// inverse squared width a = 1 / alpha^2 comes from the caller (0 for a lobe
// without width). Every lobe is cosine-weighted and not normalised: the
// caller multiplies by 1 / (pi alpha^2).

namespace MIRAVEL::legacy::common {

/// 0.25 sqrt(c / max(n.v, 0.1)).
float ward92Factor(const float* n, const float* v, float c);
/// 0.25 / max(n.v, 0.1): no light cosine, so lights below the horizon count.
float wardDuer06Factor(const float* n, const float* v);
/// |H|^2 c / (n.H)^4 with H = l + v not normalised; 0 when n.H <= 0.
float wardBalanced10Factor(const float* n, const float* l, const float* v, float c);
/// 0.25 / max(max(n.v, 1e-6), c).
float wardVRayFactor(const float* n, const float* v, float c);

/// exp((1 - |H|^2 / (n.H)^2) a) with H = l + v; 0 when n.H <= 0.
float wardIsotropicExponential(const float* n, float a, const float* l, const float* v);

/// The isotropic lobes: the exponential times the variant's factor, 0 when
/// n.H <= 0 or the exponential is exactly 0. `wardDuer06Lobe` does not read c.
float ward92Lobe(const float* n, float a, const float* l, const float* v, float c);
float wardDuer06Lobe(const float* n, float a, const float* l, const float* v, float c);
float wardBalanced10Lobe(const float* n, float a, const float* l, const float* v, float c);
float wardVRayLobe(const float* n, float a, const float* l, const float* v, float c);

} // namespace MIRAVEL::legacy::common
