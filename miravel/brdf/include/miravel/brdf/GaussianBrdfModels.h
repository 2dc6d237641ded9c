#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Gaussian-lobe models: lobes tabulated at theta angles, and the wrapper that
// stands for an analytic model by its fitted Gaussian lobes.

namespace MIRAVEL::brdf {

/// Throws std::runtime_error "Not implemented": what the Gaussian-lobe models
/// answer for operations they have no formula for.
[[noreturn]] void throwNotImplemented();

namespace gaussian {
/// The lobe sum of a Gaussian model with `lobeCount` lobes of
/// `parametersPerLobe` floats (x, y, sigma, A first) per tabulated view angle;
/// 0 without lobes or angles, or for a view outside an unordered angle list.
float evaluateLobes(std::int32_t lobeCount, std::int32_t parametersPerLobe, const float* angles,
    std::size_t angleCount, const float* normal, float rotation, const float* lobe,
    const float* light, const float* view);
} // namespace gaussian

template <typename T, int Isotropic> class GaussianBrdfModel : public LambertBasedBrdfModel<T> {
public:
    GaussianBrdfModel(
        std::int32_t lobeCount, std::int32_t parametersPerLobe, std::vector<float> thetaAngles)
        : m_lobeCount(lobeCount)
        , m_parametersPerLobe(parametersPerLobe)
        , m_thetaAngles(std::move(thetaAngles))
    {
    }

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::Gaussian);
    }
    int getNumSpecularLobeParameters() const override { return 0; }
    /// Angles times parameters per lobe times lobes, in 32-bit arithmetic.
    int getNumGaussianLobeParameters() const override
    {
        return static_cast<std::int32_t>(m_thetaAngles.size()) * m_parametersPerLobe * m_lobeCount;
    }
    bool isAnisotropic() const override { return Isotropic == 0; }

    // --- lobe parameters: per theta angle and lobe the lobe's parameters,
    // the width of lobe k at entry 2 + k * parameters per lobe. Only the
    // widths are defined; the sharpness scale, bounds and scaling throw
    // std::runtime_error "Not implemented".
    T getLobeWidth(const T* lobe) const override
    {
        T widest = T(0);
        for (std::int32_t k = 0; k < m_lobeCount; ++k)
            widest = k == 0 ? lobe[2 + k * m_parametersPerLobe]
                            : std::max(widest, lobe[2 + k * m_parametersPerLobe]);
        return widest;
    }
    T lobeParameterFromWidth(T width) const override { return width; }
    using LambertBasedBrdfModel<T>::initSpecularLobeParameters;
    void initSpecularLobeParameters(T* out) const override
    {
        std::fill(out, out + getNumGaussianLobeParameters(), T(0));
    }
    void scaleSpecularLobeParameters(T*, T, int) const override { throwNotImplemented(); }
    T lobeParameterFromSharpness(T) const override { throwNotImplemented(); }
    T sharpnessFromLobeParameter(T) const override { throwNotImplemented(); }
    T getNormalizedUpperBound(int) const override { throwNotImplemented(); }
    T getNormalizedLowerBound(int) const override { throwNotImplemented(); }

    T getSpecularNormalization(const T*) const override { return T(1); }
    /// The sum of the Gaussian lobes around the view's mirror direction, the
    /// lobes blended between the two tabulated view angles around the view;
    /// `cosLight` is not read.
    T evaluateSpecularUnnormalized(
        const T* normal, T rotation, const T* lobe, const T* light, const T* view, T) const override
    {
        return gaussian::evaluateLobes(m_lobeCount, m_parametersPerLobe, m_thetaAngles.data(),
            m_thetaAngles.size(), normal, rotation, lobe, light, view);
    }
    /// The variables are the entries themselves; `fresnel` is not read.
    void restoreParametersFromBoundedOptimization(
        const T* variables, T* lobe, T*, int) const override
    {
        std::copy(variables, variables + getNumGaussianLobeParameters(), lobe);
    }

private:
    std::int32_t m_lobeCount;
    std::int32_t m_parametersPerLobe;
    std::vector<float> m_thetaAngles;
};

/// The second base of the wrapper; no operations of its own.
template <typename T> class Gaussian2ModelBase {
};

/// An analytic model represented by Gaussian lobes at theta angles and by
/// pre-integrated entries at integral angles. Classification and lobe
/// operations answer as the wrapped model does, except for the Gaussian-lobe
/// channel count, the lobe count (1), the sheen (none) and the anisotropy
/// flag taken once from the wrapped model.
///
/// Ownership: shares the wrapped model and keeps it alive.
template <typename T>
class Gaussian2BrdfModelWrapper : public LambertBasedBrdfModel<T>, public Gaussian2ModelBase<T> {
public:
    /// `model` must not be null.
    Gaussian2BrdfModelWrapper(std::shared_ptr<LambertBasedBrdfModel<T>> model,
        std::int32_t gaussLobeCount, std::size_t thetaAngleCount, std::size_t integralAngleCount);

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override;
    int getNumChannels(int semantic) const override;
    int getNumSpecularLobeParameters() const override;
    int getNumGaussianLobeParameters() const override;
    int getNumFresnelParameters() const override;
    bool hasEnergyPreservation() const override;
    bool isAnisotropic() const override;
    bool hasFresnel() const override;
    bool hasColoredFresnel() const override;
    bool isFresnelNormalized() const override;

    T getSpecularNormalization(const T* lobe) const override;
    T evaluateSpecularUnnormalized(const T* normal, T rotation, const T* lobe, const T* light,
        const T* view, T cosLight) const override;
    T energyCompensationFactor(
        T cosLight, T cosView, const T* lobe, const T* fresnel) const override;
    T energyCompensationTerm(T cosLight, T cosView, const T* lobe, const T* fresnel,
        T fresnelAverageScale) const override;
    T applyFresnel(T cosine, T value, const T* fresnel) const override;
    T geometryTerm(
        T rotation, const T* lobe, const T* light, const T* view, const T* half) const override;
    T grazingTerm(T rotation, const T* lobe, const T* direction) const override;
    T getLobeWidth(const T* lobe) const override;
    T lobeParameterFromWidth(T width) const override;
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override;
    using LambertBasedBrdfModel<T>::initSpecularLobeParameters;
    void initSpecularLobeParameters(T* lobe) const override;
    void scaleSpecularLobeParameters(T* lobe, T factor, int boundRow) const override;
    T lobeParameterFromSharpness(T sharpness) const override;
    T sharpnessFromLobeParameter(T parameter) const override;
    T getNormalizedUpperBound(int boundRow) const override;
    T getNormalizedLowerBound(int boundRow) const override;
    void initFresnelParameters(T* fresnel, int mode) const override;
    void prepareFresnelParametersForBoundedOptimization(
        const T* fresnel, T* variables) const override;
    void restoreFresnelParametersForBoundedOptimization(
        const T* variables, T* fresnel) const override;
    void restoreParametersFromBoundedOptimization(
        const T* variables, T* lobe, T* fresnel, int boundRow) const override;

private:
    std::shared_ptr<LambertBasedBrdfModel<T>> m_model;
    std::int32_t m_gaussLobeCount;
    bool m_anisotropic;
    std::size_t m_thetaAngleCount;
    std::size_t m_integralAngleCount;
};

extern template class GaussianBrdfModel<float, 1>;
extern template class GaussianBrdfModel<float, 0>;
extern template class Gaussian2BrdfModelWrapper<float>;

} // namespace MIRAVEL::brdf
