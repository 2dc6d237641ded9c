#pragma once

#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/PendingLobeOperations.h>

// Cook-Torrance: a Beckmann distribution with the Cook-Torrance geometry
// term and a full, Schlick or normalised Schlick Fresnel term; one roughness
// (isotropic) or two.

namespace MIRAVEL::brdf {

template <typename T, int One, typename Distribution, typename Fresnel, typename Geometry,
    int Isotropic>
class CookTorranceBrdfModel : public MicrofacetBasedBrdfModel<T, Fresnel> {
public:
    using MicrofacetBasedBrdfModel<T, Fresnel>::MicrofacetBasedBrdfModel;

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::CookTorrance);
    }
    int getNumSpecularLobeParameters() const override { return 2 - Isotropic; }
    bool isAnisotropic() const override { return Isotropic == 0; }

    MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)
};

template <typename T, typename Fresnel, int One, int Isotropic>
using CookTorranceBeckmannBrdfModel = CookTorranceBrdfModel<T, One, MicrofacetBeckmann<T>, Fresnel,
    GeometryCookTorrance<T>, Isotropic>;

template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelClassic
    : public CookTorranceBeckmannBrdfModel<T, NormalizedFresnelTerm<T, FresnelTermFull<T>, 1, 0, 0>,
          One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermFull<T>, 1, 0, 0>, One, Isotropic>;

public:
    using Base::Base;
};

template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelFSchlick
    : public CookTorranceBeckmannBrdfModel<T,
          NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 0, 0>, One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 0, 0>, One, Isotropic>;

public:
    using Base::Base;
};

template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelFSchlickNormalized
    : public CookTorranceBeckmannBrdfModel<T,
          NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 1, 0>, One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 1, 0>, One, Isotropic>;

public:
    using Base::Base;
};

extern template class CookTorranceBrdfModelClassic<float, 1, 1>;
extern template class CookTorranceBrdfModelClassic<float, 1, 0>;
extern template class CookTorranceBrdfModelFSchlick<float, 1, 1>;
extern template class CookTorranceBrdfModelFSchlick<float, 1, 0>;
extern template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>;
extern template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>;

} // namespace MIRAVEL::brdf
