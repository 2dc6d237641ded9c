#include <miravel/brdf/MicrofacetBasedBrdfModel.h>

#include <miravel/minimizer/BoundTransforms.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace MIRAVEL::brdf {

namespace {

// The Fresnel variable: a power law that spreads the small F0 of dielectrics
// over a wide range of the optimiser's variable.
constexpr float variableScale = 1.0108784f;
constexpr float variableOffset = 0.010878444f;
constexpr float variableExponent = 0.9f;

// Mode 2 reflects a variable that left its range back into it.
constexpr int reflectingMode = 2;

} // namespace

float fresnelVariable(float f0)
{
    return std::pow(variableScale / (f0 + variableOffset), 1.0f / variableExponent) - 1.0f;
}

float fresnelFromVariable(float variable)
{
    return variableScale / std::pow(variable + 1.0f, variableExponent) - variableOffset;
}

template <typename T, typename Fresnel>
MicrofacetBasedBrdfModel<T, Fresnel>::MicrofacetBasedBrdfModel()
{
    m_fresnelBounds.f0Min = T(Fresnel::f0Min);
    m_fresnelBounds.f0Max = T(Fresnel::f0Max);
    recomputeFresnelBounds();
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::recomputeFresnelBounds()
{
    FresnelBounds<T>& b = m_fresnelBounds;
    const T a = fresnelVariable(b.f0Max);
    const T c = fresnelVariable(b.f0Min);
    b.fresnelVariableMin = std::min(a, c);
    b.fresnelVariableMax = std::max(a, c);
    b.fresnelUnboundedMin = minimizer::boundedToUnbounded(
        b.fresnelVariableMin, b.fresnelVariableMin, b.fresnelVariableMax, reflectingMode);
    b.fresnelUnboundedMax = minimizer::boundedToUnbounded(
        b.fresnelVariableMax, b.fresnelVariableMin, b.fresnelVariableMax, reflectingMode);
}

template <typename T, typename Fresnel>
T MicrofacetBasedBrdfModel<T, Fresnel>::getInitialUserF0() const
{
    if constexpr (Fresnel::keepsUserStartValue)
        return m_initialUserF0.value;
    else
        return T(-1);
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::initFresnelParameters(T* fresnel, int mode) const
{
    if constexpr (Fresnel::keepsUserStartValue) {
        fresnel[0] = T(Fresnel::startValue);
        if (mode == 1 && m_initialUserF0.value > T(0))
            fresnel[0] = m_initialUserF0.value;
        else if (mode == 2 && Fresnel::normalized)
            fresnel[0] = T(1);
    } else {
        (void)mode;
        fresnel[0] = m_fresnelBounds.f0Max < T(1) ? T(0.9) * m_fresnelBounds.f0Max : T(1);
    }
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::setInitialFresnelValue(T value)
{
    if constexpr (Fresnel::keepsUserStartValue) {
        const T lo = m_fresnelBounds.f0Min;
        const T hi = m_fresnelBounds.f0Max;
        if (lo <= value && value <= hi) {
            m_initialUserF0.value = value;
            return;
        }
        m_initialUserF0.value = std::max(value, lo) > hi ? hi : lo;
        std::cout << "Warning: Initial user F0 value clamped to [" << lo << "," << hi << "].\n";
    } else {
        (void)value;
    }
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::updateFresnelBounds(T value)
{
    if constexpr (!Fresnel::keepsUserStartValue) {
        m_fresnelBounds.f0Max
            = std::min(value > m_fresnelBounds.f0Min ? value : m_fresnelBounds.f0Min, T(1));
        recomputeFresnelBounds();
    } else {
        (void)value;
    }
}

template <typename T, typename Fresnel>
T MicrofacetBasedBrdfModel<T, Fresnel>::getSpecularColorUpperBound(T f0) const
{
    if constexpr (Fresnel::keepsUserStartValue) {
        if (!this->hasFresnel() || this->isFresnelNormalized())
            return T(1);
        return f0 > T(0) ? T(1) / f0 : T(1) / m_fresnelBounds.f0Min;
    } else {
        (void)f0;
        return T(1);
    }
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::prepareFresnelParametersForBoundedOptimization(
    const T* fresnel, T* variables) const
{
    variables[0] = minimizer::boundedToUnbounded(fresnelVariable(fresnel[0]),
        m_fresnelBounds.fresnelVariableMin, m_fresnelBounds.fresnelVariableMax, reflectingMode);
}

template <typename T, typename Fresnel>
void MicrofacetBasedBrdfModel<T, Fresnel>::restoreFresnelParametersForBoundedOptimization(
    const T* variables, T* fresnel) const
{
    fresnel[0] = fresnelFromVariable(minimizer::unboundedToBounded(variables[0],
        m_fresnelBounds.fresnelVariableMin, m_fresnelBounds.fresnelVariableMax, reflectingMode));
}

template <typename T, typename Fresnel>
T MicrofacetBasedBrdfModel<T, Fresnel>::fresnelBoundPenalty(const T* variables) const
{
    const T penalty = minimizer::boundViolationPenalty(
        variables[0], m_fresnelBounds.fresnelUnboundedMin, m_fresnelBounds.fresnelUnboundedMax);
    if constexpr (Fresnel::keepsUserStartValue)
        return std::max(penalty, T(0));
    else
        return penalty;
}

template class MicrofacetBasedBrdfModel<float, DefaultFresnelTerm>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelFull>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlick>;
template class MicrofacetBasedBrdfModel<float, NormalizedFresnelSchlickNormalized>;

} // namespace MIRAVEL::brdf
