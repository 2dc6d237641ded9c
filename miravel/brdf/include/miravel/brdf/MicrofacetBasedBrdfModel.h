#pragma once

#include <miravel/brdf/BrdfModelTerms.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

namespace MIRAVEL::brdf {

/// The variable a bounded minimiser works on instead of the Fresnel
/// parameter F: (1.0108784 / (F + 0.010878444))^(1/0.9) - 1. It falls as F
/// rises; y(1) = 0.
float fresnelVariable(float f0);
/// The inverse: 1.0108784 / (y + 1)^0.9 - 0.010878444.
float fresnelFromVariable(float variable);

/// The admissible range of the Fresnel parameter and its forms as an
/// optimiser variable: the variable bounds are the smaller and larger of
/// y(f0Min) and y(f0Max), the unbounded ones their mode-2 transforms.
template <typename T> struct FresnelBounds {
    T f0Min = T(0);
    T f0Max = T(1);
    T fresnelVariableMin = T(0);
    T fresnelVariableMax = T(0);
    T fresnelUnboundedMin = T(0);
    T fresnelUnboundedMax = T(0);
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
/// parameter in the range of its Fresnel policy, a Fresnel term normalised as
/// the policy says, and the Fresnel side of a bounded fit. The Cook-Torrance
/// bases (on a NormalizedFresnelTerm) keep the user's start value; the
/// others can narrow their upper bound.
///
/// setInitialFresnelValue and updateFresnelBounds write the model: no other
/// thread may use it meanwhile.
template <typename T, typename Fresnel>
class MicrofacetBasedBrdfModel : public LambertBasedBrdfModel<T> {
public:
    MicrofacetBasedBrdfModel();

    int getNumFresnelParameters() const override { return 1; }
    bool hasFresnel() const override { return true; }
    bool isFresnelNormalized() const override { return Fresnel::normalized; }

    /// GGX and Ward: 0.9 f0Max below 1, else 1. Cook-Torrance: the term's
    /// start value, or with mode 1 the user's start value when set; the
    /// normalised Schlick form starts at 1 in mode 2.
    void initFresnelParameters(T* fresnel, int mode) const override;
    /// Cook-Torrance: stores `value` clamped into [f0Min, f0Max]; a clamp
    /// prints "Warning: Initial user F0 value clamped to [lo,hi].\n" to
    /// standard output. Nothing for the others.
    void setInitialFresnelValue(T value) override;
    /// GGX and Ward: f0Max := max(value, f0Min), at most 1, and the derived
    /// bounds anew. Nothing for Cook-Torrance.
    void updateFresnelBounds(T value) override;
    /// GGX and Ward: 1. Cook-Torrance: 1 without Fresnel or when normalised,
    /// else 1 / F0 (1 / f0Min for F0 <= 0).
    T getSpecularColorUpperBound(T f0) const override;
    void prepareFresnelParametersForBoundedOptimization(
        const T* fresnel, T* variables) const override;
    void restoreFresnelParametersForBoundedOptimization(
        const T* variables, T* fresnel) const override;
    /// The bound-violation penalty of the variable; Cook-Torrance floors it at 0.
    T fresnelBoundPenalty(const T* variables) const override;

    /// The family's lobe variables when `lobe` is given, then the Fresnel
    /// variable when `fresnel` is given, directly after them or first.
    void prepareSpecularParametersForBoundedOptimization(
        const T* lobe, const T* fresnel, T* variables, int boundRow) const override
    {
        if (lobe) {
            writeLobeVariables(lobe, variables, boundRow);
            variables += this->getNumSpecularLobeParameters();
        }
        if (fresnel)
            this->prepareFresnelParametersForBoundedOptimization(fresnel, variables);
    }
    /// The same layout back; either output may be null.
    void restoreParametersFromBoundedOptimization(
        const T* variables, T* lobe, T* fresnel, int boundRow) const override
    {
        if (lobe) {
            this->restoreSpecularParametersFromBoundedOptimization(variables, lobe, boundRow);
            variables += this->getNumSpecularLobeParameters();
        }
        if (fresnel)
            this->restoreFresnelParametersForBoundedOptimization(variables, fresnel);
    }

    const FresnelBounds<T>& getFresnelBounds() const { return m_fresnelBounds; }
    /// -1 while unset, and for the classes that keep no start value.
    T getInitialUserF0() const;

protected:
    /// One variable per lobe parameter, in entry order.
    virtual void writeLobeVariables(const T* lobe, T* variables, int boundRow) const = 0;

    /// The variable bounds and their unbounded forms from f0Min and f0Max.
    void recomputeFresnelBounds();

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
