#pragma once

#include <miravel/brdf/BrdfModelTerms.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

namespace MIRAVEL::brdf {

/// The Fresnel-parameter bounds of a microfacet model and their transformed
/// forms; set by the constructors of the factory.
template <typename T> struct FresnelBounds {
    T f0Min = T(0);
    T f0Max = T(1);
    T fresnelVariableMin = T(0);
    T fresnelVariableMax = T(1);
    T fresnelUnboundedMin = T(0);
    T fresnelUnboundedMax = T(1);
};

namespace detail {
/// Only the classes on a NormalizedFresnelTerm keep the user's initial F0.
template <typename Fresnel> struct InitialUserF0 {
};
template <typename T, typename Term, int A, int N, int C>
struct InitialUserF0<NormalizedFresnelTerm<T, Term, A, N, C>> {
    /// -1 while unset.
    T value = T(-1);
};
} // namespace detail

/// Abstract base of the Ward, Cook-Torrance and GGX classes: one Fresnel
/// parameter and a Fresnel term, normalised as the Fresnel policy says.
template <typename T, typename Fresnel>
class MicrofacetBasedBrdfModel : public LambertBasedBrdfModel<T> {
public:
    explicit MicrofacetBasedBrdfModel(const FresnelBounds<T>& bounds = {})
        : m_fresnelBounds(bounds)
    {
    }

    int getNumFresnelParameters() const override { return 1; }
    bool hasFresnel() const override { return true; }
    bool isFresnelNormalized() const override { return Fresnel::normalized; }

protected:
    FresnelBounds<T> m_fresnelBounds;
    [[no_unique_address]] detail::InitialUserF0<Fresnel> m_initialUserF0;
};

using NormalizedFresnelFull = NormalizedFresnelTerm<float, FresnelTermFull<float>, 1, 0, 0>;
using NormalizedFresnelSchlick = NormalizedFresnelTerm<float, FresnelTermSchlick<float>, 1, 0, 0>;
using NormalizedFresnelSchlickNormalized
    = NormalizedFresnelTerm<float, FresnelTermSchlick<float>, 1, 1, 0>;

extern template class MicrofacetBasedBrdfModel<float, DefaultFresnelTerm>;
extern template class MicrofacetBasedBrdfModel<float, NormalizedFresnelFull>;
extern template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlick>;
extern template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlickNormalized>;

} // namespace MIRAVEL::brdf
