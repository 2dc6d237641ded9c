/*
 * Computes the specular reflection of the Phong and Blinn-Phong families from a lobe parameter and
 * the light, view and normal directions. The base template answers the virtual calls and forwards
 * lobe shape and normalisation to static members of the leaf passed as `Derived`, so a new leaf
 * supplies constants and formulas but no evaluation overrides. Some leaves take the parameter as
 * the cosine power itself, others as its base-2 logarithm, and their sharpness flag has to agree
 * with that choice. The objects hold no state here; callers own the parameter arrays.
 */
#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/brdf/LobeParameterMath.h>

#include <algorithm>
#include <cmath>
#include <utility>

// The Phong and Blinn-Phong lobes: no Fresnel term, one exponent parameter
// (two for the anisotropic Blinn-Phong form).

namespace MIRAVEL::brdf {

/// Base of every Phong and Blinn-Phong leaf; `Derived` is the leaf.
template <typename T, typename Derived, int Isotropic>
class PhongBasedBrdfModel : public LambertBasedBrdfModel<T> {
public:
    // `Isotropic` has to be 0 or 1: this test accepts any non-zero value, but the loops below run
    // `2 - Isotropic` times, so a 2 would leave the parameters unwritten.
    int getNumSpecularLobeParameters() const override { return Isotropic ? 1 : 2; }
    bool isAnisotropic() const override { return !Isotropic; }

    /// The normalised lobe straight from raw parameters; `unused` is read by
    /// no form.
    virtual T evaluateSpecularFromParameters(const T* normal, T rotation, const T* lobe,
        const void* unused, const T* light, const T* view, T cosLight) const
    {
        (void)unused;
        // `cosLight` is taken from the caller as given, not derived from `normal` and `light`.
        // Some leaves multiply or divide by it, so it has to match those directions.
        return this->evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight)
            * this->getSpecularNormalization(lobe);
    }

    // --- lobe parameters: the exponent n, or n_x and n_y. `Derived` gives
    // its default exponent and whether the sharpness scale is exponential.
    T getLobeWidth(const T* lobe) const override
    {
        // The width is taken from the stored parameter, even in leaves that store the logarithm of
        // their power. The anisotropic pair is averaged before the division: (2, 6) gives 4 and a
        // width of about 0.393, not the mean of the two single widths.
        const T exponent = Isotropic ? lobe[0] : (lobe[0] + lobe[1]) * T(0.5);
        return lobemath::halfPi / exponent;
    }
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override
    {
        // The `constexpr` branch keeps the one-parameter form from reading `lobe[1]`, which its
        // callers need not provide. For the pair (2, 4) the widths are about 0.785 and 0.393, so
        // the larger parameter gives the narrower axis.
        if constexpr (Isotropic)
            return LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(lobe);
        else
            return { lobemath::halfPi / lobe[0], lobemath::halfPi / lobe[1] };
    }
    // Inverts getLobeWidth for one parameter: a width of 0.393 gives back about 4. The width must
    // not be 0.
    T lobeParameterFromWidth(T width) const override { return lobemath::halfPi / width; }
    using LambertBasedBrdfModel<T>::initSpecularLobeParameters;
    // The using-declaration keeps the base's other overloads of this name visible, which this
    // override would otherwise hide.
    void initSpecularLobeParameters(T* out) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            out[i] = T(Derived::defaultExponent);
    }
    /// The exponents grow by `factor`, unbounded.
    void scaleSpecularLobeParameters(T* lobe, T factor, int) const override
    {
        // In leaves that store a logarithm the factor acts on that logarithm: parameter 3 (power
        // 8) scaled by 2 becomes 6 (power 64), whereas a directly stored power of 8 becomes 16.
        for (int i = 0; i < 2 - Isotropic; ++i)
            lobe[i] *= factor;
    }
    /// 2^(14 t), or 14 t on the linear scale.
    T lobeParameterFromSharpness(T t) const override
    {
        // Both scales reach the same cosine power. For t = 0.5 the exponential one returns 2^7 =
        // 128, used directly, and the linear one returns 7, which the leaf later raises to 2^7 =
        // 128.
        const T s = lobemath::clampUnit(t);
        return Derived::exponentialSharpness ? std::exp2(lobemath::exponentOctaves * s)
                                             : lobemath::exponentOctaves * s;
    }
    T sharpnessFromLobeParameter(T parameter) const override
    {
        // A parameter of 128 on the exponential scale, or 7 on the linear one, gives 0.5.
        // Parameters beyond the 14 octaves clamp to 1, so the round trip loses them.
        const T octaves = Derived::exponentialSharpness ? std::log2(parameter) : parameter;
        return lobemath::clampUnit(octaves / lobemath::exponentOctaves);
    }
    // These bounds are the range to which the sharpness conversions clamp, the same for every row.
    T getNormalizedUpperBound(int) const override { return T(1); }
    T getNormalizedLowerBound(int) const override { return T(0); }

    // --- evaluation: `Derived` gives its lobe L and normalisation N.
    T getSpecularNormalization(const T* lobe) const override
    {
        return Derived::normalization(lobe);
    }
    /// The rotation is not read: the anisotropic form's axes are those of the
    /// coordinates the directions are given in.
    T evaluateSpecularUnnormalized(
        const T* normal, T, const T* lobe, const T* light, const T* view, T cosLight) const override
    {
        return Derived::lobeValue(normal, lobe, light, view, cosLight);
    }

    // --- bounded optimisation: the exponents themselves, kept at 0 or above;
    // no Fresnel block and no row.
    void prepareSpecularParametersForBoundedOptimization(
        const T* lobe, const T*, T* variables, int) const override
    {
        // The variables are a plain copy, so the optimiser may step below 0; the restore step does
        // the clamping. `lobe` is read unconditionally and must not be null.
        for (int i = 0; i < 2 - Isotropic; ++i)
            variables[i] = lobe[i];
    }
    void restoreParametersFromBoundedOptimization(
        const T* variables, T* lobe, T*, int) const override
    {
        // A variable of -0.3 comes back as 0. That means a power of 0 where the parameter is used
        // directly and 2^0 = 1 where it is a logarithm.
        for (int i = 0; i < 2 - Isotropic; ++i)
            lobe[i] = std::max(variables[i], T(0));
    }
};

namespace phong {

inline constexpr float invPi = 0.31830987f;
inline constexpr float invTwoPi = 0.15915494f;
inline constexpr float invEightPi = 0.039788734f;
// Lower limit for cosines used as divisors, so that grazing directions give a finite quotient.
inline constexpr float cosineFloor = 0.000001f;

inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
/// v.r with r = 2 (n.l) n - l, the mirror direction of the light.
inline float viewOnMirror(const float* n, const float* l, const float* v)
{
    // The mirror formula needs a unit normal. With n = (0, 0, 1) and l = (0.6, 0, 0.8), nl is 0.8
    // and r is (-0.6, 0, 0.8).
    const float nl = dot(n, l);
    const float r[3]
        = { 2.0f * nl * n[0] - l[0], 2.0f * nl * n[1] - l[1], 2.0f * nl * n[2] - l[2] };
    return dot(v, r);
}
/// The normalised half vector h and n.H of the unnormalised one.
struct Half {
    float h[3];
    float nH;
};
inline Half half(const float* n, const float* l, const float* v)
{
    // `h` holds the raw sum until the loop below, and nH is taken from that sum. Exactly opposite
    // directions sum to zero: the division is skipped, nH stays 0 and blinnPower then returns 0.
    Half out { { l[0] + v[0], l[1] + v[1], l[2] + v[2] }, 0.0f };
    out.nH = dot(n, out.h);
    const float length = std::sqrt(dot(out.h, out.h));
    if (length != 0.0f)
        for (float& x : out.h)
            x /= length;
    return out;
}
/// The exponent 2^p of the normalised forms.
inline float exponentOf(float p)
{
    return std::exp2(p);
}
/// (v.r)^e, 0 when v.r <= 0.
inline float phongPower(const float* n, const float* l, const float* v, float e)
{
    const float vr = viewOnMirror(n, l, v);
    // The guard keeps std::pow from a negative base, which yields NaN for a fractional exponent,
    // and makes the lobe 0 behind the mirror direction even for an exponent of 0.
    return vr > 0.0f ? std::pow(vr, e) : 0.0f;
}
/// (n.h)^e, 0 when n.H <= 0.
inline float blinnPower(const float* n, const Half& h, float e)
{
    // Only the sign of nH matters here; dividing by a positive length does not change it. The
    // power itself uses the normalised vector.
    return h.nH > 0.0f ? std::pow(dot(n, h.h), e) : 0.0f;
}

} // namespace phong

// Adds only the kind. The Phong leaves below all report the same one, so getModelKind cannot tell
// them apart.
template <typename T, typename Derived>
class PhongBrdfModel : public PhongBasedBrdfModel<T, Derived, 1> {
public:
    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::Phong);
    }
};

template <typename T, typename Derived, int Isotropic>
class BlinnPhongBrdfModel : public PhongBasedBrdfModel<T, Derived, Isotropic> {
public:
    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::BlinnPhong);
    }
};

// The leaves: whether the sharpness scale of their exponent is exponential
// (2^(14 t)) or linear (14 t), and their default exponent.
template <typename T> class Phong75BrdfModel : public PhongBrdfModel<T, Phong75BrdfModel<T>> {
public:
    // True because `lobe[0]` is the power itself; leaves that pass it through exponentOf set this
    // to false. Changing one without the other would shift the sharpness scale.
    static constexpr bool exponentialSharpness = true;
    static constexpr float defaultExponent = 4.0f;
    static T normalization(const T*) { return T(phong::invPi); }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T)
    {
        return phong::phongPower(n, l, v, lobe[0]);
    }
};
template <typename T>
class PhongNormalizedBrdfModel : public PhongBrdfModel<T, PhongNormalizedBrdfModel<T>> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 2.0f;
    static T normalization(const T* lobe)
    {
        // The default parameter 2 stands for power 4, giving (4 + 1) / (2 pi), about 0.796.
        return (phong::exponentOf(lobe[0]) + T(1)) * T(phong::invTwoPi);
    }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T)
    {
        return phong::phongPower(n, l, v, phong::exponentOf(lobe[0]));
    }
};
template <typename T>
class PhongCosineLobe93BrdfModel : public PhongBrdfModel<T, PhongCosineLobe93BrdfModel<T>> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 2.0f;
    static T normalization(const T* lobe)
    {
        return (phong::exponentOf(lobe[0]) + T(2)) * T(phong::invTwoPi);
    }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T cosLight)
    {
        // The cosine is part of the lobe value, so it also appears in results of
        // evaluateSpecularUnnormalized.
        return phong::phongPower(n, l, v, phong::exponentOf(lobe[0])) * cosLight;
    }
};
template <typename T>
class BlinnPhong77BrdfModel : public BlinnPhongBrdfModel<T, BlinnPhong77BrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = true;
    // Given as the power itself; the logarithmic Blinn-Phong leaves reach the same 16 with their
    // default of 4.
    static constexpr float defaultExponent = 16.0f;
    static T normalization(const T*) { return T(phong::invPi); }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T)
    {
        return phong::blinnPower(n, phong::half(n, l, v), lobe[0]);
    }
};
template <typename T>
class BlinnPhongNormalizedBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
    static T normalization(const T* lobe)
    {
        return (phong::exponentOf(lobe[0]) + T(2)) * T(phong::invEightPi);
    }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T)
    {
        return phong::blinnPower(n, phong::half(n, l, v), phong::exponentOf(lobe[0]));
    }
};
template <typename T>
class BlinnPhongNormalizedVRayBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedVRayBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
    static T normalization(const T* lobe)
    {
        return (phong::exponentOf(lobe[0]) + T(1)) * T(phong::invEightPi);
    }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T)
    {
        const phong::Half h = phong::half(n, l, v);
        // When the half vector is zero the numerator is 0 and the floored divisor keeps the result
        // 0 instead of 0/0.
        return phong::blinnPower(n, h, phong::exponentOf(lobe[0]))
            / std::max(phong::dot(v, h.h), T(phong::cosineFloor));
    }
};
template <typename T>
class BlinnPhongCosineLobeLikeBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongCosineLobeLikeBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
    static T normalization(const T* lobe)
    {
        return (phong::exponentOf(lobe[0]) + T(6)) * T(phong::invEightPi);
    }
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T cosLight)
    {
        return phong::blinnPower(n, phong::half(n, l, v), phong::exponentOf(lobe[0])) * cosLight;
    }
};
template <typename T, int Isotropic>
class BlinnPhongNormalizedASBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedASBrdfModel<T, Isotropic>, Isotropic> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
    static T normalization(const T* lobe)
    {
        // The anisotropic factor is the geometric mean of the two (power + 1) terms, so equal
        // parameters reproduce the isotropic value: 4 and 4 give sqrt(17 * 17) = 17.
        if constexpr (Isotropic)
            return (phong::exponentOf(lobe[0]) + T(1)) * T(phong::invEightPi);
        else
            return std::sqrt(
                       (phong::exponentOf(lobe[1]) + T(1)) * (phong::exponentOf(lobe[0]) + T(1)))
                * T(phong::invEightPi);
    }
    /// The anisotropic exponent (h_x^2 e_u + h_y^2 e_v) / (1 - h_z^2), 0 along
    /// the normal.
    static T lobeValue(const T* n, const T* lobe, const T* l, const T* v, T cosLight)
    {
        const phong::Half h = phong::half(n, l, v);
        T exponent = phong::exponentOf(lobe[0]);
        if constexpr (!Isotropic) {
            exponent = T(0);
            // The components of h are used as tangent-frame coordinates, so directions must be
            // given with the normal along z. At h_z = 1 the quotient would be 0/0; exponent 0 is
            // harmless there, as the cosine is 1. For h = (0.48, 0.36, 0.8) with powers 16 and 4
            // the blend is 4.2048 / 0.36 = 11.68.
            if (h.h[2] < T(1))
                exponent = (h.h[0] * h.h[0] * phong::exponentOf(lobe[0])
                               + h.h[1] * h.h[1] * phong::exponentOf(lobe[1]))
                    / (T(1) - h.h[2] * h.h[2]);
        }
        // The larger of the view and light cosines divides the lobe: 0.8 and 0.5 give 0.8. Both
        // divisors are floored separately.
        return phong::blinnPower(n, h, exponent)
            / (std::max(std::max(phong::dot(n, v), T(phong::cosineFloor)), cosLight)
                * std::max(phong::dot(v, h.h), T(phong::cosineFloor)));
    }
};

// These declarations suppress implicit instantiation, so each needs one matching explicit
// instantiation in a source file. The helpers in `phong` take float pointers, which ties the
// leaves to T = float.
extern template class Phong75BrdfModel<float>;
extern template class PhongNormalizedBrdfModel<float>;
extern template class PhongCosineLobe93BrdfModel<float>;
extern template class BlinnPhong77BrdfModel<float>;
extern template class BlinnPhongNormalizedBrdfModel<float>;
extern template class BlinnPhongNormalizedVRayBrdfModel<float>;
extern template class BlinnPhongCosineLobeLikeBrdfModel<float>;
extern template class BlinnPhongNormalizedASBrdfModel<float, 1>;
extern template class BlinnPhongNormalizedASBrdfModel<float, 0>;

} // namespace MIRAVEL::brdf
