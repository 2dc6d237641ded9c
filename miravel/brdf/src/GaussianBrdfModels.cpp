#include <miravel/brdf/GaussianBrdfModels.h>

#include <lumf/node/ResourceSemantics.h>

#include <utility>

namespace MIRAVEL::brdf {

template <typename T>
Gaussian2BrdfModelWrapper<T>::Gaussian2BrdfModelWrapper(
    std::shared_ptr<LambertBasedBrdfModel<T>> model, std::int32_t gaussLobeCount,
    std::size_t thetaAngleCount, std::size_t integralAngleCount)
    : m_model(std::move(model))
    , m_gaussLobeCount(gaussLobeCount)
    , m_anisotropic(m_model->isAnisotropic())
    , m_thetaAngleCount(thetaAngleCount)
    , m_integralAngleCount(integralAngleCount)
{
}

template <typename T>
typename LambertBasedBrdfModel<T>::SpecularVariant
Gaussian2BrdfModelWrapper<T>::getModelKind() const
{
    return decode::SpecularVariant(SpecularVariantBase::Gaussian2);
}

template <typename T> int Gaussian2BrdfModelWrapper<T>::getNumChannels(int semantic) const
{
    if (semantic != lumf::SpecularGaussianLobes)
        return m_model->getNumChannels(semantic);
    // Per texel: every Gaussian lobe at every theta angle, then one entry per
    // integral angle; each of 4 values when anisotropic, else 2.
    const std::size_t entries
        = m_thetaAngleCount * static_cast<std::size_t>(m_gaussLobeCount) + m_integralAngleCount;
    return static_cast<int>((m_anisotropic ? 4 : 2) * entries);
}

template <typename T> int Gaussian2BrdfModelWrapper<T>::getNumSpecularLobeParameters() const
{
    return m_model->getNumSpecularLobeParameters();
}
template <typename T> int Gaussian2BrdfModelWrapper<T>::getNumGaussianLobeParameters() const
{
    return m_model->getNumGaussianLobeParameters();
}
template <typename T> int Gaussian2BrdfModelWrapper<T>::getNumFresnelParameters() const
{
    return m_model->getNumFresnelParameters();
}
template <typename T> bool Gaussian2BrdfModelWrapper<T>::hasEnergyPreservation() const
{
    return m_model->hasEnergyPreservation();
}
template <typename T> bool Gaussian2BrdfModelWrapper<T>::isAnisotropic() const
{
    return m_anisotropic;
}
template <typename T> bool Gaussian2BrdfModelWrapper<T>::hasFresnel() const
{
    return m_model->hasFresnel();
}
template <typename T> bool Gaussian2BrdfModelWrapper<T>::hasColoredFresnel() const
{
    return m_model->hasColoredFresnel();
}
template <typename T> bool Gaussian2BrdfModelWrapper<T>::isFresnelNormalized() const
{
    return m_model->isFresnelNormalized();
}

template <typename T> T Gaussian2BrdfModelWrapper<T>::getSpecularNormalization(const T* lobe) const
{
    return m_model->getSpecularNormalization(lobe);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::evaluateSpecularUnnormalized(
    const T* normal, T rotation, const T* lobe, const T* light, const T* view, T cosLight) const
{
    return m_model->evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::energyCompensationFactor(
    T cosLight, T cosView, const T* lobe, const T* fresnel) const
{
    return m_model->energyCompensationFactor(cosLight, cosView, lobe, fresnel);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::energyCompensationTerm(
    T cosLight, T cosView, const T* lobe, const T* fresnel, T fresnelAverageScale) const
{
    return m_model->energyCompensationTerm(cosLight, cosView, lobe, fresnel, fresnelAverageScale);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::applyFresnel(T cosine, T value, const T* fresnel) const
{
    return m_model->applyFresnel(cosine, value, fresnel);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::geometryTerm(
    T rotation, const T* lobe, const T* light, const T* view, const T* half) const
{
    return m_model->geometryTerm(rotation, lobe, light, view, half);
}
template <typename T>
T Gaussian2BrdfModelWrapper<T>::grazingTerm(T rotation, const T* lobe, const T* direction) const
{
    return m_model->grazingTerm(rotation, lobe, direction);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::getLobeWidth(const T* lobe) const
{
    return m_model->getLobeWidth(lobe);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::lobeParameterFromWidth(T width) const
{
    return m_model->lobeParameterFromWidth(width);
}
template <typename T>
std::pair<T, T> Gaussian2BrdfModelWrapper<T>::getAnisotropicLobeWidths(const T* lobe) const
{
    return m_model->getAnisotropicLobeWidths(lobe);
}
template <typename T> void Gaussian2BrdfModelWrapper<T>::initSpecularLobeParameters(T* lobe) const
{
    m_model->initSpecularLobeParameters(lobe);
}
template <typename T>
void Gaussian2BrdfModelWrapper<T>::scaleSpecularLobeParameters(T* lobe, T factor) const
{
    m_model->scaleSpecularLobeParameters(lobe, factor);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::lobeParameterFromSharpness(T sharpness) const
{
    return m_model->lobeParameterFromSharpness(sharpness);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::sharpnessFromLobeParameter(T parameter) const
{
    return m_model->sharpnessFromLobeParameter(parameter);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::getNormalizedUpperBound(int boundRow) const
{
    return m_model->getNormalizedUpperBound(boundRow);
}
template <typename T> T Gaussian2BrdfModelWrapper<T>::getNormalizedLowerBound(int boundRow) const
{
    return m_model->getNormalizedLowerBound(boundRow);
}
template <typename T>
void Gaussian2BrdfModelWrapper<T>::initFresnelParameters(T* fresnel, int mode) const
{
    m_model->initFresnelParameters(fresnel, mode);
}
template <typename T>
void Gaussian2BrdfModelWrapper<T>::prepareFresnelParametersForBoundedOptimization(
    const T* fresnel, T* variables) const
{
    m_model->prepareFresnelParametersForBoundedOptimization(fresnel, variables);
}
template <typename T>
void Gaussian2BrdfModelWrapper<T>::restoreFresnelParametersForBoundedOptimization(
    const T* variables, T* fresnel) const
{
    m_model->restoreFresnelParametersForBoundedOptimization(variables, fresnel);
}
template <typename T>
void Gaussian2BrdfModelWrapper<T>::restoreParametersFromBoundedOptimization(const T*, T*, T*) const
{
    throwMissingImplementation("restoreParametersFromBoundedOptimization");
}

template class GaussianBrdfModel<float, 1>;
template class GaussianBrdfModel<float, 0>;
template class Gaussian2BrdfModelWrapper<float>;

} // namespace MIRAVEL::brdf
