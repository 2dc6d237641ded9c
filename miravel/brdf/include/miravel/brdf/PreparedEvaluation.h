#pragma once

// The specialised caches of the prepared evaluation for one fixed geometry:
// the GGX layouts (shared by the plain path of the normalised GGX leaves and
// the component path of every GGX class) and the Ward layouts. Single
// precision; the caller owns the cache.

namespace MIRAVEL::brdf::prepared {

inline constexpr int ggxIsotropicFloats = 6;
inline constexpr int ggxAnisotropicFloats = 12;
inline constexpr int wardIsotropicFloats = 4;
inline constexpr int wardIsotropicComponentFloats = 6;
inline constexpr int wardAnisotropicFloats = 8;
inline constexpr int wardAnisotropicComponentFloats = 10;

/// The form of a GGX cache.
struct GgxForm {
    bool anisotropic;
    bool heightCorrelated;
    /// Lobes of (alpha[, alpha_y], weight) after one another; 1 without weights.
    int lobes;
};

/// Fills a GGX layout. An invalid geometry (n.v or n.h below sin 0.5 degree,
/// or v.h < 0) sets the gate to 0, and with `component` the Schlick weight
/// too; the other entries then stay unwritten.
void prepareGgx(const GgxForm& form, bool component, const float* n, float phi, float scale,
    const float* l, const float* v, float* data);
/// The lobe value times the gate; 0 when the gate is 0.
float ggxSpecular(const GgxForm& form, const float* lobe, const float* data);
/// (diffuse term, specular term, Schlick weight).
void ggxComponents(const GgxForm& form, const float* lobe, const float* data, float* result);
/// ks times the specular term times clamp(Schlick(F0)) / F0 (F0 floored as
/// the normalised Fresnel forms do), plus kd times the diffuse term.
float ggxNormalizedPrepared(const GgxForm& form, float diffuse, float specular, const float* lobe,
    float f0, const float* data);

/// Fills a Ward layout; `factor` is the variant's factor W of the geometry.
/// n.(l + v) <= 0 zeroes the leading entries and writes no others.
void prepareWard(int form, float factor, const float* n, float phi, float scale, const float* l,
    const float* v, float* data);
/// Adds the component entries (diffuse term, Schlick weight or 0) after a
/// prepared Ward layout.
void completeWardComponents(int form, bool fresnel, float* data);
/// The Ward specular value without Fresnel and colour, times the scale.
float wardSpecular(int form, const float* lobe, const float* data);
/// The diffuse term of a Ward layout, times the scale, without kd.
float wardDiffuse(int form, const float* data);
/// The cached (v.h)+ of a Ward layout.
float wardCosHalfView(int form, const float* data);
/// The Schlick weight of a Ward component layout.
float wardSchlickWeight(int form, const float* data);

} // namespace MIRAVEL::brdf::prepared
