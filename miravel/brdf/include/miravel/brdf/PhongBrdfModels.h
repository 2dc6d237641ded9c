#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/brdf/LobeParameterMath.h>
#include <miravel/brdf/PendingLobeOperations.h>

#include <cmath>
#include <utility>

// The Phong and Blinn-Phong lobes: no Fresnel term, one exponent parameter
// (two for the anisotropic Blinn-Phong form).

namespace MIRAVEL::brdf {

/// Base of every Phong and Blinn-Phong leaf; `Derived` is the leaf.
template <typename T, typename Derived, int Isotropic>
class PhongBasedBrdfModel : public LambertBasedBrdfModel<T> {
public:
    int getNumSpecularLobeParameters() const override { return Isotropic ? 1 : 2; }
    bool isAnisotropic() const override { return !Isotropic; }

    /// The normalised lobe straight from raw parameters; `unused` is read by
    /// no form.
    virtual T evaluateSpecularFromParameters(const T* normal, T rotation, const T* lobe,
        const void* unused, const T* light, const T* view, T cosLight) const
    {
        (void)unused;
        return this->evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight)
            * this->getSpecularNormalization(lobe);
    }

    // --- lobe parameters: the exponent n, or n_x and n_y. `Derived` gives
    // its default exponent and whether the sharpness scale is exponential.
    T getLobeWidth(const T* lobe) const override
    {
        const T exponent = Isotropic ? lobe[0] : (lobe[0] + lobe[1]) * T(0.5);
        return lobemath::halfPi / exponent;
    }
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override
    {
        if constexpr (Isotropic)
            return LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(lobe);
        else
            return { lobemath::halfPi / lobe[0], lobemath::halfPi / lobe[1] };
    }
    T lobeParameterFromWidth(T width) const override { return lobemath::halfPi / width; }
    using LambertBasedBrdfModel<T>::initSpecularLobeParameters;
    void initSpecularLobeParameters(T* out) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            out[i] = T(Derived::defaultExponent);
    }
    /// The exponents grow by `factor`, unbounded.
    void scaleSpecularLobeParameters(T* lobe, T factor, int) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            lobe[i] *= factor;
    }
    /// 2^(14 t), or 14 t on the linear scale.
    T lobeParameterFromSharpness(T t) const override
    {
        const T s = lobemath::clampUnit(t);
        return Derived::exponentialSharpness ? std::exp2(lobemath::exponentOctaves * s)
                                             : lobemath::exponentOctaves * s;
    }
    T sharpnessFromLobeParameter(T parameter) const override
    {
        const T octaves = Derived::exponentialSharpness ? std::log2(parameter) : parameter;
        return lobemath::clampUnit(octaves / lobemath::exponentOctaves);
    }
    T getNormalizedUpperBound(int) const override { return T(1); }
    T getNormalizedLowerBound(int) const override { return T(0); }

    MIRAVEL_BRDF_PENDING_LOBE_EVALUATION(T)
    MIRAVEL_BRDF_PENDING_BOUNDED_RESTORE(T)
};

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
    static constexpr bool exponentialSharpness = true;
    static constexpr float defaultExponent = 4.0f;
};
template <typename T>
class PhongNormalizedBrdfModel : public PhongBrdfModel<T, PhongNormalizedBrdfModel<T>> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 2.0f;
};
template <typename T>
class PhongCosineLobe93BrdfModel : public PhongBrdfModel<T, PhongCosineLobe93BrdfModel<T>> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 2.0f;
};
template <typename T>
class BlinnPhong77BrdfModel : public BlinnPhongBrdfModel<T, BlinnPhong77BrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = true;
    static constexpr float defaultExponent = 16.0f;
};
template <typename T>
class BlinnPhongNormalizedBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
};
template <typename T>
class BlinnPhongNormalizedVRayBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedVRayBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
};
template <typename T>
class BlinnPhongCosineLobeLikeBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongCosineLobeLikeBrdfModel<T>, 1> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
};
template <typename T, int Isotropic>
class BlinnPhongNormalizedASBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedASBrdfModel<T, Isotropic>, Isotropic> {
public:
    static constexpr bool exponentialSharpness = false;
    static constexpr float defaultExponent = 4.0f;
};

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
