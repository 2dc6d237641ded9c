/*
 * Implements the analytic BRDF models as a diffuse term c / pi plus a specular lobe times a
 * normalisation that depends only on the parameters. A model can be evaluated directly, in
 * batches, or in two steps: prepareEvaluation stores the geometry as raw bytes, and
 * evaluatePrepared combines that record with parameters that may change between calls. Record
 * layouts differ between models, so a record must be read by the same kind of model that wrote it.
 * For fitting, parameters pass to optimizer space and back, and the way back clamps them to valid
 * ranges. createModel maps an index to a concrete model.
 */
#include <miravel/legacy/common/LegacyBrdfModels.h>

#include <miravel/legacy/common/WardLobes.h>

#include "LobeVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace MIRAVEL::legacy::common {

namespace {

constexpr float halfPi = 1.5707963267948966f;

/// The generic prepared record: n, v, l and the scale.
struct GenericRecord {
    float n[3];
    float v[3];
    float l[3];
    float scale;
};
// Pins the record to ten packed floats, as it travels through an untyped buffer that must hold at
// least this many bytes.
static_assert(sizeof(GenericRecord) == 40);

/// The normalised half vector and the cosines the view-dependent Blinn-Phong
/// forms divide by.
struct HalfVector {
    float h[3];
    float nh;
    float vh;
};

// For opposite l and v the sum is zero and stays zero, so both cosines come out 0 instead of NaN.
HalfVector halfVector(const float* n, const float* l, const float* v)
{
    HalfVector result {};
    const float sum[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float length = std::sqrt(dot(sum, sum));
    for (int i = 0; i < 3; ++i)
        result.h[i] = length > 0.0f ? sum[i] / length : sum[i];
    result.nh = dot(n, result.h);
    result.vh = dot(v, result.h);
    return result;
}

// The stored parameter is the base-2 logarithm of the exponent: 5 means an exponent of 32. Models
// that call this must not be given a raw exponent.
float exponentOf(float g)
{
    return std::exp2(g);
}

/// The Ward roughness a fit varies: 0.1 / alpha, kept within [0.1, 100].
float wardAlphaFromOptimizer(float value)
{
    return 0.1f / std::clamp(value, 0.1f, 100.0f);
}

// Maps gloss 0 to alpha 0.5 and gloss 1 to 0.01, falling quickly in between: gloss 0.5 already
// gives about 0.038. The arithmetic runs in double and is rounded once at the end.
float wardAlphaFromGloss(float gloss)
{
    const double x = gloss;
    return static_cast<float>(0.01 / (0.98 * x * x + 0.02));
}

} // namespace

// --- root -------------------------------------------------------------------

template <typename T>
void LambertBasedBrdfModel<T>::prepareEvaluation(
    const T* n, T scale, const T* l, const T* v, void* record) const
{
    GenericRecord r {};
    for (int i = 0; i < 3; ++i) {
        r.n[i] = n[i];
        r.v[i] = v[i];
        r.l[i] = l[i];
    }
    r.scale = scale;
    // Copying bytes, rather than casting the pointer, puts no alignment demand on the caller's
    // buffer.
    std::memcpy(record, &r, sizeof r);
}

template <typename T>
T LambertBasedBrdfModel<T>::evaluatePrepared(
    T* out, T diffuse, T specular, const T* parameters, const void* record) const
{
    GenericRecord r;
    std::memcpy(&r, record, sizeof r);
    // The record holds no cosine, so it is derived again here; clamping stops lights below the
    // horizon from making the diffuse term negative.
    const T c = std::max(T(0), dot(r.n, r.l));
    const T value
        = (specular * evaluate(r.n, parameters, r.l, r.v, c) + diffuse * c / pi) * r.scale;
    *out = value;
    return value;
}

template <typename T>
void LambertBasedBrdfModel<T>::evaluateColor(T* colour, const T* n, const T* diffuse,
    const T* specular, const T* parameters, const T* l, const T* v) const
{
    const T c = std::max(T(0), dot(n, l));
    // The lobe does not depend on colour, so one evaluation serves all three channels.
    const T s = evaluate(n, parameters, l, v, c);
    for (int i = 0; i < 3; ++i)
        colour[i] = diffuse[i] * c / pi + specular[i] * s;
}

template <typename T, typename Leaf>
void StaticLobeModel<T, Leaf>::evaluateBatch(const T* n, T diffuse, T specular, const T* parameters,
    const T* lights, const T* views, T* out, int count) const
{
    // One parameter set serves the whole batch, so the normalisation is computed once outside the
    // loop. Lights and views are packed as three floats per sample, and out must hold count
    // values.
    const T normalisation = Leaf::norm(parameters);
    for (int i = 0; i < count; ++i) {
        const T* l = lights + 3 * i;
        const T* v = views + 3 * i;
        const T c = std::max(T(0), dot(n, l));
        out[i] = specular * Leaf::lobe(n, parameters, l, v, c) * normalisation + diffuse * c / pi;
    }
}

// --- Phong and Blinn-Phong --------------------------------------------------

template <typename T, typename Leaf, int Isotropic>
T PhongBasedBrdfModel<T, Leaf, Isotropic>::lobeWidth(const T* parameters) const
{
    // A larger parameter means a narrower lobe; the anisotropic form uses the mean of its two
    // parameters. The result is only finite for a nonzero g.
    const T g = Isotropic ? parameters[0] : (parameters[0] + parameters[1]) / T(2);
    return halfPi / g;
}

template <typename T, typename Leaf, int Isotropic>
void PhongBasedBrdfModel<T, Leaf, Isotropic>::defaultLobeParameters(T* parameters) const
{
    std::fill_n(parameters, Leaf::parameterCount, T(Leaf::defaultParameter));
}

// The fit varies these parameters directly, so no conversion is needed in this direction.
template <typename T, typename Leaf, int Isotropic>
void PhongBasedBrdfModel<T, Leaf, Isotropic>::toOptimizerSpace(const T* parameters, T* values) const
{
    std::copy_n(parameters, Leaf::parameterCount, values);
}

template <typename T, typename Leaf, int Isotropic>
void PhongBasedBrdfModel<T, Leaf, Isotropic>::fromOptimizerSpace(
    const T* values, T* parameters) const
{
    // The only constraint on the way back is the lower bound: a fitted -0.3 becomes 0, while
    // larger values pass unchanged.
    for (int i = 0; i < Leaf::parameterCount; ++i)
        parameters[i] = std::max(T(0), values[i]);
}

// The factor is constant because this model does not compensate for the exponent. Its lobe also
// takes parameters[0] as the exponent itself, not as a logarithm.
template <typename T> T Phong75BrdfModel<T>::norm(const T*)
{
    return T(1) / pi;
}
template <typename T>
T Phong75BrdfModel<T>::lobe(const T* n, const T* parameters, const T* l, const T* v, T)
{
    return phongLobe(n, parameters[0], l, v);
}

// With a parameter of 3 the exponent is 8 and the factor is 9 / (2 pi), about 1.43. Norm and lobe
// must decode the parameter the same way, or the lobe's energy drifts with its width.
template <typename T> T PhongNormalizedBrdfModel<T>::norm(const T* parameters)
{
    return (exponentOf(parameters[0]) + T(1)) / (T(2) * pi);
}
template <typename T>
T PhongNormalizedBrdfModel<T>::lobe(const T* n, const T* parameters, const T* l, const T* v, T)
{
    return phongLobe(n, exponentOf(parameters[0]), l, v);
}

template <typename T> T PhongCosineLobe93BrdfModel<T>::norm(const T* parameters)
{
    // The + 2, against + 1 in the form without a cosine, belongs to the extra factor c in the lobe
    // below; change them together.
    return (exponentOf(parameters[0]) + T(2)) / (T(2) * pi);
}
template <typename T>
T PhongCosineLobe93BrdfModel<T>::lobe(const T* n, const T* parameters, const T* l, const T* v, T c)
{
    // The cosine makes the lobe vanish for lights below the horizon, which the plain Phong lobe
    // does not guarantee.
    return phongLobe(n, exponentOf(parameters[0]), l, v) * c;
}

// As with the 1975 Phong form, the exponent is used raw and has no influence on the factor.
template <typename T> T BlinnPhong77BrdfModel<T>::norm(const T*)
{
    return T(1) / pi;
}
template <typename T>
T BlinnPhong77BrdfModel<T>::lobe(const T* n, const T* parameters, const T* l, const T* v, T)
{
    return blinnPhongLobe(n, parameters[0], l, v);
}

template <typename T> T BlinnPhongNormalizedBrdfModel<T>::norm(const T* parameters)
{
    return (exponentOf(parameters[0]) + T(2)) / (T(8) * pi);
}
template <typename T>
T BlinnPhongNormalizedBrdfModel<T>::lobe(const T* n, const T* parameters, const T* l, const T* v, T)
{
    return blinnPhongLobe(n, exponentOf(parameters[0]), l, v);
}

template <typename T> T BlinnPhongNormalizedVRayBrdfModel<T>::norm(const T* parameters)
{
    return (exponentOf(parameters[0]) + T(1)) / (T(8) * pi);
}
template <typename T>
T BlinnPhongNormalizedVRayBrdfModel<T>::lobe(
    const T* n, const T* parameters, const T* l, const T* v, T)
{
    const T k = blinnPhongLobe(n, exponentOf(parameters[0]), l, v);
    // The floor bounds the division when the view is nearly perpendicular to the half vector.
    return k / std::max(T(1e-6), halfVector(n, l, v).vh);
}

template <typename T> T BlinnPhongCosineLobeLikeBrdfModel<T>::norm(const T* parameters)
{
    // The + 6 accompanies the cosine factor in this model's lobe.
    return (exponentOf(parameters[0]) + T(6)) / (T(8) * pi);
}
template <typename T>
T BlinnPhongCosineLobeLikeBrdfModel<T>::lobe(
    const T* n, const T* parameters, const T* l, const T* v, T c)
{
    return blinnPhongLobe(n, exponentOf(parameters[0]), l, v) * c;
}

template <typename T, int Isotropic>
T BlinnPhongNormalizedASBrdfModel<T, Isotropic>::norm(const T* parameters)
{
    if constexpr (Isotropic)
        return (exponentOf(parameters[0]) + T(1)) / (T(8) * pi);
    else
        return std::sqrt((exponentOf(parameters[0]) + T(1)) * (exponentOf(parameters[1]) + T(1)))
            / (T(8) * pi);
}
template <typename T, int Isotropic>
T BlinnPhongNormalizedASBrdfModel<T, Isotropic>::lobe(
    const T* n, const T* parameters, const T* l, const T* v, T c)
{
    const HalfVector h = halfVector(n, l, v);
    // The anisotropic exponent depends on the azimuth of h and reads its components directly, so
    // n, l and v must be given in a tangent frame with the normal along z.
    const T e = Isotropic
        ? exponentOf(parameters[0])
        : anisotropicBlinnPhongExponent(h.h, exponentOf(parameters[0]), exponentOf(parameters[1]));
    const T k = blinnPhongLobe(n, e, l, v);
    // Dividing by the larger of n.v and c keeps the lobe symmetric in light and view while both
    // are above the horizon; the 1e-6 floors keep the divisor positive.
    return k / (std::max(T(1e-6), h.vh) * std::max(std::max(T(1e-6), dot(n, v)), c));
}

// --- Ward -------------------------------------------------------------------

namespace {

/// The isotropic lobe functions shared with the BRDF model family.
float isotropicWardLobe(
    WardVariant variant, const float* n, float a, const float* l, const float* v, float c)
{
    switch (variant) {
    case WardVariant::ward92:
        return ward92Lobe(n, a, l, v, c);
    case WardVariant::duer06:
        return wardDuer06Lobe(n, a, l, v, c);
    case WardVariant::balanced10:
        return wardBalanced10Lobe(n, a, l, v, c);
    case WardVariant::vray:
        return wardVRayLobe(n, a, l, v, c);
    }
    // Reached only for a value outside the enumerators.
    return 0.0f;
}

// Holds what does not depend on alpha, so a fit can try many widths against one record. A zeroed
// record evaluates to 0.
struct IsotropicWardRecord {
    float factor; ///< scale / pi x G
    float exponent; ///< 1 − H.H / h²
    float cosine; ///< c x scale
};
static_assert(sizeof(IsotropicWardRecord) == 12);

// The slopes p take the place of the isotropic exponent, because the quadratic form needs the
// fitted covariance and can only be completed during evaluation.
struct AnisotropicWardRecord {
    float p[2];
    float factor;
    float cosine;
};
static_assert(sizeof(AnisotropicWardRecord) == 16);

} // namespace

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
T WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::norm(const T* parameters)
{
    if constexpr (Isotropic)
        return T(1) / (pi * parameters[0] * parameters[0]);
    else
        return T(1) / (pi * std::sqrt(wardCovarianceDeterminant(parameters)));
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
T WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::lobe(
    const T* n, const T* parameters, const T* l, const T* v, T c)
{
    if constexpr (Isotropic) {
        const T alpha2 = parameters[0] * parameters[0];
        // A zero alpha passes on 0, the header's value for a lobe without width, in place of a
        // division by zero.
        return isotropicWardLobe(Variant, n, alpha2 > T(0) ? T(1) / alpha2 : T(0), l, v, c);
    } else {
        return anisotropicWardLobe(Variant, n, parameters, l, v, c);
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
T WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::lobeWidth(const T* parameters) const
{
    if constexpr (Isotropic) {
        // Equals alpha times the square root of 2: 0.35 gives about 0.495.
        return parameters[0] / T(0.70710677);
    } else {
        // Averages the two widths and skips the covariance term in the middle. The mean must lie
        // within [0, 1] for the root and the arc cosine to be defined; 0.25 gives an angle of
        // about 0.524 and a result of about 0.274.
        const T angle = std::acos(std::sqrt(T(1) - (parameters[0] + parameters[2]) / T(2)));
        return angle * angle;
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
void WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::lobeParametersFromGloss(
    T* parameters, T gloss) const
{
    const T alpha = wardAlphaFromGloss(gloss);
    parameters[0] = alpha;
    if constexpr (!Isotropic) {
        // Gloss says nothing about direction, so both axes get the same alpha and the covariance
        // starts at 0.
        parameters[1] = T(0);
        parameters[2] = alpha;
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
void WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::defaultLobeParameters(T* parameters) const
{
    parameters[0] = T(0.35);
    if constexpr (!Isotropic) {
        parameters[1] = T(0);
        parameters[2] = T(0.35);
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
void WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::toOptimizerSpace(
    const T* parameters, T* values) const
{
    // Fitting the reciprocal spreads out the narrow lobes: alpha 0.35 becomes about 0.29 and alpha
    // 0.01 becomes 10. Alpha must not be 0.
    values[0] = T(0.1) / parameters[0];
    if constexpr (!Isotropic) {
        // The covariance may be negative or zero, so it passes through without a reciprocal.
        values[1] = parameters[1];
        values[2] = T(0.1) / parameters[2];
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
void WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::fromOptimizerSpace(
    const T* values, T* parameters) const
{
    // The clamp inside the helper limits alpha to [0.001, 1], whatever the optimizer proposes.
    parameters[0] = wardAlphaFromOptimizer(values[0]);
    if constexpr (!Isotropic) {
        const T sx = parameters[0];
        const T sy = wardAlphaFromOptimizer(values[2]);
        // Keeps the covariance positive definite.
        const T k = std::abs(sx - sy) * std::min(sx, sy);
        // The bound stays below sx sy because |sx - sy| is less than the larger width. For sx =
        // 0.5 and sy = 0.2, k is 0.06 against a product of 0.1. Equal widths give k = 0, which
        // forces the covariance to 0.
        parameters[1] = std::clamp(values[1], -k, k);
        parameters[2] = sy;
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
void WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::prepareEvaluation(
    const T* n, T scale, const T* l, const T* v, void* record) const
{
    const T c = std::max(T(0), dot(n, l));
    const T h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const T nh = dot(n, h);
    // Scale and 1 / pi are folded in here; the remaining part of the normalisation depends on the
    // parameters and is applied in evaluatePrepared.
    const T factor = nh > T(0) ? scale / pi * wardFactor(Variant, n, l, v, c) : T(0);
    if constexpr (Isotropic) {
        IsotropicWardRecord r {};
        // Without a half vector above the surface the whole record stays zero, including the
        // cosine, so the diffuse part vanishes as well.
        if (nh > T(0))
            r = { factor, T(1) - dot(h, h) / (nh * nh), c * scale };
        std::memcpy(record, &r, sizeof r);
    } else {
        AnisotropicWardRecord r {};
        // Fails under the same condition that sets factor to 0, which leaves the slopes at their
        // initial zeros.
        if (wardSlope(n, l, v, r.p)) {
            r.factor = factor;
            r.cosine = c * scale;
        }
        std::memcpy(record, &r, sizeof r);
    }
}

template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
T WardBasedBrdfModel<T, Leaf, Isotropic, Variant>::evaluatePrepared(
    T* out, T diffuse, T specular, const T* parameters, const void* record) const
{
    T value;
    if constexpr (Isotropic) {
        IsotropicWardRecord r;
        std::memcpy(&r, record, sizeof r);
        // The inverse squared width serves twice, as the missing normalisation and as the scale of
        // the exponent. For alpha = 0.5 it is 4. Alpha must be nonzero here.
        const T a = T(1) / (parameters[0] * parameters[0]);
        value = specular * (a * std::exp(a * r.exponent) * r.factor) + diffuse * r.cosine / pi;
    } else {
        AnisotropicWardRecord r;
        std::memcpy(&r, record, sizeof r);
        // Dividing by the root of the determinant supplies the part of the normalisation that the
        // record leaves out.
        const T lobe = anisotropicWardExponential(r.p, parameters)
            / std::sqrt(wardCovarianceDeterminant(parameters));
        value = specular * lobe * r.factor + diffuse * r.cosine / pi;
    }
    *out = value;
    return value;
}

// --- Cook-Torrance ----------------------------------------------------------

template <typename T> T FresnelFull<T>::value(T vh, T eta)
{
    // Close to grazing the reflectance is set to 1 directly, which also keeps the quotients below
    // away from vanishing denominators.
    if (vh < T(0.008))
        return T(1);
    const T w = T(1) - (T(1) - vh * vh) / (eta * eta);
    // A negative w means there is no refracted ray, as can happen for eta below 1, so everything
    // is reflected.
    if (w < T(0))
        return T(1);
    const T ct = std::sqrt(w);
    const T s = (ct - eta * vh) / (ct + eta * vh);
    const T p = (vh - eta * ct) / (vh + eta * ct);
    // Averages the two polarisations. For eta = 1.5 at vh = 1 both terms are -0.2, giving 0.04.
    return T(0.5) * (s * s + p * p);
}

template <typename T> T FresnelSchlick<T>::value(T vh, T f0)
{
    const T x = T(1) - vh;
    // Rises from f0 at vh = 1 to 1 at vh = 0; f0 = 0.1 and vh = 0.5 give about 0.128.
    return std::clamp(f0 + (T(1) - f0) * x * x * x * x * x, T(0), T(1));
}

template <typename T> T MicrofacetBeckmann<T>::value(T nh, T m)
{
    const T m2 = m * m;
    const T nh2 = nh * nh;
    // The exponent equals -tan² / m² of the angle between normal and half vector. There is no 1 /
    // pi here because cookTorranceLobe divides by it; nh and m must be nonzero.
    return std::exp((nh2 - T(1)) / (m2 * nh2)) / (m2 * nh2 * nh2);
}

template <typename T> T GeometryCookTorrance<T>::value(T nh, T nl, T nv, T vh)
{
    // Taking the smaller of nl and nv covers shadowing and masking in one expression. A light
    // cosine of 0 yields 0 and so removes the lobe; vh must be positive, which cookTorranceLobe
    // checks first.
    return std::clamp(T(2) * nh * std::min(nl, nv) / vh, T(0), T(1));
}

template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
T CookTorranceBrdfModel<T, Leaf, Normalized, Isotropic, Distribution, Fresnel, Geometry>::lobe(
    const T* n, const T* parameters, const T* l, const T* v, T c)
{
    if constexpr (Isotropic)
        return cookTorranceLobe<Fresnel>(n, parameters[0], parameters[1], l, v, c);
    else
        return T(0);
}

template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
T CookTorranceBrdfModel<T, Leaf, Normalized, Isotropic, Distribution, Fresnel, Geometry>::lobeWidth(
    const T* parameters) const
{
    const T m = Isotropic ? parameters[0] : (parameters[0] + parameters[1]) / T(2);
    const T angle = std::acos(std::sqrt(T(1) - m));
    return angle * angle;
}

template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
void CookTorranceBrdfModel<T, Leaf, Normalized, Isotropic, Distribution, Fresnel,
    Geometry>::lobeParametersFromGloss(T* parameters, T gloss) const
{
    constexpr bool schlick = std::is_same_v<Fresnel, FresnelSchlick<T>>;
    // Falls linearly from 0.65 at gloss 0 to 0.05 at gloss 1, so it stays positive over that
    // range.
    const T m = T(0.65) - T(0.6) * gloss;
    // The last parameter means different things: a reflectance at normal incidence for Schlick, an
    // index of refraction for the full Fresnel term.
    const T fresnel = schlick ? T(0.1) : T(1.4);
    if constexpr (Isotropic) {
        parameters[0] = m;
        parameters[1] = fresnel;
    } else {
        parameters[0] = T(0);
        parameters[1] = m;
        parameters[2] = m;
        parameters[3] = fresnel;
    }
}

template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
void CookTorranceBrdfModel<T, Leaf, Normalized, Isotropic, Distribution, Fresnel,
    Geometry>::toOptimizerSpace(const T* parameters, T* values) const
{
    std::copy_n(parameters, parameterCount, values);
    // Only the roughness entries become reciprocals. The loop stops before the last entry, the
    // Fresnel parameter, and skips entry 0 in the anisotropic forms, which may be 0 and could not
    // be inverted.
    for (int i = Isotropic ? 0 : 1; i < parameterCount - 1; ++i)
        values[i] = T(0.1) / parameters[i];
}

template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
void CookTorranceBrdfModel<T, Leaf, Normalized, Isotropic, Distribution, Fresnel,
    Geometry>::fromOptimizerSpace(const T* values, T* parameters) const
{
    constexpr bool schlick = std::is_same_v<Fresnel, FresnelSchlick<T>>;
    // p0 of the anisotropic forms passes unchanged.
    std::copy_n(values, parameterCount, parameters);
    // Confines each roughness to [0.001, 2]. The bounds must stay positive, as they protect the
    // division.
    for (int i = Isotropic ? 0 : 1; i < parameterCount - 1; ++i)
        parameters[i] = T(0.1) / std::clamp(values[i], T(0.05), T(100));
    T& fresnel = parameters[parameterCount - 1];
    // The allowed range follows the parameter's meaning: a reflectance stays within [0, 1], an
    // index of refraction within [1, 5].
    fresnel = schlick ? std::clamp(fresnel, T(0), T(1)) : std::clamp(fresnel, T(1), T(5));
}

// --- instances --------------------------------------------------------------

template class LambertBasedBrdfModel<float>;
// cookTorranceLobe calls these from another source file while their bodies are defined here, so
// they have to be instantiated explicitly.
template struct FresnelFull<float>;
template struct FresnelSchlick<float>;
template struct MicrofacetBeckmann<float>;
template struct GeometryCookTorrance<float>;

// The index is the only key to a model, so reordering the cases would change what a stored index
// selects. Ward variants come in the same order twice, isotropic at 6 to 9 and anisotropic at 10
// to 13. The caller owns the result.
std::unique_ptr<LambertBasedBrdfModel<float>> createModel(int index)
{
    using Model = LambertBasedBrdfModel<float>;
    switch (index) {
    case 0:
        return std::unique_ptr<Model>(new Phong75BrdfModel<float>());
    case 1:
        return std::unique_ptr<Model>(new BlinnPhong77BrdfModel<float>());
    case 2:
        return std::unique_ptr<Model>(new PhongNormalizedBrdfModel<float>());
    case 3:
        return std::unique_ptr<Model>(new BlinnPhongNormalizedBrdfModel<float>());
    case 4:
        return std::unique_ptr<Model>(new PhongCosineLobe93BrdfModel<float>());
    case 5:
        return std::unique_ptr<Model>(new BlinnPhongNormalizedVRayBrdfModel<float>());
    case 6:
        return std::unique_ptr<Model>(new Ward92BrdfModel<float, 1>());
    case 7:
        return std::unique_ptr<Model>(new WardDuer06BrdfModel<float, 1>());
    case 8:
        return std::unique_ptr<Model>(new WardBalanced10BrdfModel<float, 1>());
    case 9:
        return std::unique_ptr<Model>(new WardVRayBrdfModel<float, 1>());
    case 10:
        return std::unique_ptr<Model>(new Ward92BrdfModel<float, 0>());
    case 11:
        return std::unique_ptr<Model>(new WardDuer06BrdfModel<float, 0>());
    case 12:
        return std::unique_ptr<Model>(new WardBalanced10BrdfModel<float, 0>());
    case 13:
        return std::unique_ptr<Model>(new WardVRayBrdfModel<float, 0>());
    case 14:
        return std::unique_ptr<Model>(new BlinnPhongCosineLobeLikeBrdfModel<float>());
    case 15:
        return std::unique_ptr<Model>(new BlinnPhongNormalizedASBrdfModel<float, 1>());
    case 16:
        return std::unique_ptr<Model>(new BlinnPhongNormalizedASBrdfModel<float, 0>());
    case 17:
        return std::unique_ptr<Model>(new CookTorranceBrdfModelClassic<float, 1, 1>());
    case 18:
        return std::unique_ptr<Model>(new CookTorranceBrdfModelClassic<float, 1, 0>());
    case 19:
        return std::unique_ptr<Model>(new CookTorranceBrdfModelFSchlick<float, 1, 1>());
    case 20:
        return std::unique_ptr<Model>(new CookTorranceBrdfModelFSchlick<float, 1, 0>());
    // An unknown index, negative ones included, yields a null pointer, which callers must test
    // before use.
    default:
        return nullptr;
    }
}

} // namespace MIRAVEL::legacy::common
