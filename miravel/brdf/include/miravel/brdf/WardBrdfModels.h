#pragma once

#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/PendingLobeOperations.h>

// The four Ward variants. Form 0 is isotropic (one width), 1 anisotropic with
// two widths, 2 anisotropic as a slope covariance with three parameters;
// `Fresnel` switches the Fresnel term on, `NormalizedFresnel` its
// normalisation. Every form reports one Fresnel parameter, also without the
// term.

namespace MIRAVEL::brdf {

/// Base of the Ward leaves; `Derived` is the leaf.
template <typename T, typename Derived, int Form, int Fresnel, int NormalizedFresnel>
class WardBasedBrdfModel : public MicrofacetBasedBrdfModel<T, DefaultFresnelTerm> {
public:
    using MicrofacetBasedBrdfModel<T, DefaultFresnelTerm>::MicrofacetBasedBrdfModel;

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::Ward);
    }
    int getNumSpecularLobeParameters() const override { return Form + 1; }
    bool isAnisotropic() const override { return Form > 0; }
    bool hasFresnel() const override { return Fresnel != 0; }
    bool isFresnelNormalized() const override { return NormalizedFresnel != 0; }

    MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)
};

#define MIRAVEL_BRDF_WARD_LEAF(Leaf)                                                               \
    template <typename T, int Form, int Fresnel, int NormalizedFresnel>                            \
    class Leaf : public WardBasedBrdfModel<T, Leaf<T, Form, Fresnel, NormalizedFresnel>, Form,     \
                     Fresnel, NormalizedFresnel> {                                                 \
        using Base = WardBasedBrdfModel<T, Leaf, Form, Fresnel, NormalizedFresnel>;                \
                                                                                                   \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };
MIRAVEL_BRDF_WARD_LEAF(Ward92BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardDuer06BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardBalanced10BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardVRayBrdfModel)
#undef MIRAVEL_BRDF_WARD_LEAF

/// X(Leaf, form, fresnel, normalizedFresnel) for every Ward class the factory
/// makes.
#define MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, Leaf)                                                   \
    X(Leaf, 0, 0, 1)                                                                               \
    X(Leaf, 0, 1, 0)                                                                               \
    X(Leaf, 0, 1, 1)                                                                               \
    X(Leaf, 1, 0, 1)                                                                               \
    X(Leaf, 1, 1, 0)                                                                               \
    X(Leaf, 1, 1, 1)                                                                               \
    X(Leaf, 2, 0, 1)                                                                               \
    X(Leaf, 2, 1, 0)                                                                               \
    X(Leaf, 2, 1, 1)
#define MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(X)                                                        \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, Ward92BrdfModel)                                            \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardDuer06BrdfModel)                                        \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardBalanced10BrdfModel)                                    \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardVRayBrdfModel)

#define MIRAVEL_BRDF_EXTERN_WARD(Leaf, form, fresnel, normalized)                                  \
    extern template class Leaf<float, form, fresnel, normalized>;
MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(MIRAVEL_BRDF_EXTERN_WARD)
#undef MIRAVEL_BRDF_EXTERN_WARD

} // namespace MIRAVEL::brdf
