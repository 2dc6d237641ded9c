#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/brdf/PendingLobeOperations.h>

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

    MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)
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

template <typename T> class Phong75BrdfModel : public PhongBrdfModel<T, Phong75BrdfModel<T>> {
};
template <typename T>
class PhongNormalizedBrdfModel : public PhongBrdfModel<T, PhongNormalizedBrdfModel<T>> {
};
template <typename T>
class PhongCosineLobe93BrdfModel : public PhongBrdfModel<T, PhongCosineLobe93BrdfModel<T>> {
};

template <typename T>
class BlinnPhong77BrdfModel : public BlinnPhongBrdfModel<T, BlinnPhong77BrdfModel<T>, 1> {
};
template <typename T>
class BlinnPhongNormalizedBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedBrdfModel<T>, 1> {
};
template <typename T>
class BlinnPhongNormalizedVRayBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedVRayBrdfModel<T>, 1> {
};
template <typename T>
class BlinnPhongCosineLobeLikeBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongCosineLobeLikeBrdfModel<T>, 1> {
};
template <typename T, int Isotropic>
class BlinnPhongNormalizedASBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedASBrdfModel<T, Isotropic>, Isotropic> {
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
