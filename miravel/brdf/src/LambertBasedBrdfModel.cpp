/*
 * Supplies the default behaviour of a BRDF model: neutral results for optional features such as
 * Fresnel, sheen and energy compensation, and exceptions for operations that have no meaningful
 * default. Evaluation runs either directly per light and view pair, or in two stages, where a
 * prepare call packs the geometry into a flat float cache and a later call combines it with the
 * material parameters. Each evaluating call must get a cache filled by its matching prepare call,
 * because the component form reads entries that the plain one does not write.
 */
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/GGXTerms.h>
#include <miravel/brdf/ParameterTextureConversion.h>

#include <lumf/node/ResourceSemantics.h>

#include "Dot3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace MIRAVEL::brdf {

namespace {

// Entries of the root's prepared caches, in floats.
constexpr int dataNormal = 0;
// These are offsets in floats, and each vector takes three entries.
constexpr int dataView = 3;
constexpr int dataLight = 6;
constexpr int dataScale = 9;
constexpr int dataRotation = 10;
constexpr int dataCosLight = 11;
constexpr int dataDiffuseTerm = 12;
constexpr int dataSchlickWeight = 13;
// Three vectors, the scale and the rotation make 3 * 3 + 2 = 11 floats. The component cache starts
// with the same 11 and adds three derived values, so prepareEvaluationData() can fill the front of
// both.
constexpr int plainFloats = 11;
constexpr int componentFloats = 14;
using detail::dot3;
using ggx::invPi;

void copy3(const float* from, float* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

// The operation name appears in the message, so a caller can tell which default was reached.
void throwMissingImplementation(const char* operation)
{
    throw std::runtime_error(
        std::string("MISSING IMPLEMENTATION of ") + operation + "() for this BRDF model!");
}

template <typename T>
typename LambertBasedBrdfModel<T>::BrdfModelVariant LambertBasedBrdfModel<T>::getVariant() const
{
    return {};
}

// Multiplies the raw lobe by its normalization, which depends only on the lobe parameters.
template <typename T>
T LambertBasedBrdfModel<T>::evaluateSpecular(
    const T* normal, T rotation, const T* lobe, const T* light, const T* view, T cosLight) const
{
    return evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight)
        * getSpecularNormalization(lobe);
}

// One is neutral for a factor, as zero is for the additive term below: without energy preservation
// neither changes the result.
template <typename T>
T LambertBasedBrdfModel<T>::energyCompensationFactor(T, T, const T*, const T*) const
{
    return T(1);
}

template <typename T>
T LambertBasedBrdfModel<T>::energyCompensationTerm(T, T, const T*, const T*, T) const
{
    return T(0);
}

template <typename T> T LambertBasedBrdfModel<T>::applyFresnel(T, T value, const T*) const
{
    return value;
}

template <typename T>
T LambertBasedBrdfModel<T>::evaluateSheen(
    T& albedo, const T*, const T*, const T*, T, const T*) const
{
    // The albedo is an output as well, so it is set even though there is no sheen; otherwise the
    // caller would read an unset value.
    albedo = T(0);
    return T(0);
}

template <typename T> T LambertBasedBrdfModel<T>::getSheenScale(const T*, int, T) const
{
    return T(1);
}

// Lights and views are packed as three values per sample, and out receives one value per sample.
// Sample 2, for instance, reads entries 6 to 8 of both arrays. The material parameters are shared
// by the whole batch.
template <typename T>
void LambertBasedBrdfModel<T>::evaluate(const T* normal, T rotation, T diffuse, T specular,
    const T* lobe, const T* fresnel, const T* lights, const T* views, T* out,
    std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i)
        evaluateBrdfModel(*this, out + i, 1, normal, rotation, &diffuse, &specular, lobe, fresnel,
            lights + 3 * i, views + 3 * i, T(1), nullptr, nullptr);
}

template <typename T>
T LambertBasedBrdfModel<T>::geometryTerm(T, const T*, const T*, const T*, const T*) const
{
    return T(1);
}

template <typename T> T LambertBasedBrdfModel<T>::grazingTerm(T, const T*, const T*) const
{
    return T(0);
}

template <typename T> T LambertBasedBrdfModel<T>::getLobeWidthAt(const T* lobe) const
{
    return getLobeWidth(lobe);
}

// An isotropic lobe has the same width along both axes.
template <typename T>
std::pair<T, T> LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(const T* lobe) const
{
    const T width = getLobeWidth(lobe);
    return { width, width };
}

// The factor is 1 / sqrt(2), so a width of 0.2 becomes about 0.141.
template <typename T> T LambertBasedBrdfModel<T>::getLobeWidthScaled(const T* lobe) const
{
    return getLobeWidth(lobe) * T(0.70710677);
}

template <typename T> int LambertBasedBrdfModel<T>::getNumChannels(int semantic) const
{
    // Channel counts that depend on the model come from its own getters; other semantics have a
    // fixed count that the library supplies.
    switch (semantic) {
    case lumf::SpecularLobes:
        return getNumSpecularLobeParameters();
    case lumf::SpecularFresnel:
        return getNumFresnelParameters();
    case lumf::SheenLobes:
        return getNumSheenLobeParameters();
    case lumf::SpecularGaussianLobes:
        return getNumGaussianLobeParameters();
    default:
        return lumf::getResourceSemanticChannelCount(semantic);
    }
}

template <typename T> int LambertBasedBrdfModel<T>::getNumGaussianLobeParameters() const
{
    return 0;
}
template <typename T> int LambertBasedBrdfModel<T>::getNumLobes() const
{
    return 1;
}
template <typename T> int LambertBasedBrdfModel<T>::getNumFresnelParameters() const
{
    return 0;
}
template <typename T> int LambertBasedBrdfModel<T>::getNumSheenLobeParameters() const
{
    return 0;
}
template <typename T> bool LambertBasedBrdfModel<T>::hasEnergyPreservation() const
{
    return false;
}
template <typename T> bool LambertBasedBrdfModel<T>::isAnisotropic() const
{
    return false;
}
template <typename T> bool LambertBasedBrdfModel<T>::hasFresnel() const
{
    return false;
}
template <typename T> bool LambertBasedBrdfModel<T>::hasSheen() const
{
    return false;
}
template <typename T> bool LambertBasedBrdfModel<T>::hasColoredFresnel() const
{
    return false;
}
// Being normalized is the default even without Fresnel, and it keeps the specular colour bound
// below at 1.
template <typename T> bool LambertBasedBrdfModel<T>::isFresnelNormalized() const
{
    return true;
}

template <typename T> void LambertBasedBrdfModel<T>::initFresnelParameters(T*, int) const
{
}
template <typename T> void LambertBasedBrdfModel<T>::setInitialFresnelValue(T)
{
}
template <typename T> void LambertBasedBrdfModel<T>::updateFresnelBounds(T)
{
}

// Only a Fresnel term that is not normalized lifts the limit of 1. The argument is ignored here.
template <typename T> T LambertBasedBrdfModel<T>::getSpecularColorUpperBound(T) const
{
    if (!hasFresnel() || isFresnelNormalized())
        return T(1);
    return std::numeric_limits<T>::infinity();
}

// Converts the sharpness once and writes it to each lobe parameter, so all of them start equal.
// The array must have room for getNumSpecularLobeParameters() values, and the last argument is
// unused.
template <typename T>
void LambertBasedBrdfModel<T>::initSpecularLobeParameters(T* lobe, T sharpness, T) const
{
    const int count = getNumSpecularLobeParameters();
    const T parameter = lobeParameterFromSharpness(sharpness);
    for (int i = 0; i < count; ++i)
        lobe[i] = parameter;
}

template <typename T> T* LambertBasedBrdfModel<T>::getSheenLobeParameters(T* sheen) const
{
    return sheen;
}
template <typename T>
const T* LambertBasedBrdfModel<T>::getSheenLobeParameters(const T* sheen) const
{
    return sheen;
}
// Minimum and maximum are both -1 by default, matching hasSheen(), which reports no sheen.
template <typename T> T LambertBasedBrdfModel<T>::getSheenLobeParameterMin() const
{
    return T(-1);
}
template <typename T> T LambertBasedBrdfModel<T>::getSheenLobeParameterMax() const
{
    return T(-1);
}
// Throws instead of returning with the caller's parameters silently unset.
template <typename T> void LambertBasedBrdfModel<T>::initSheenLobeParameters(T*) const
{
    throwMissingImplementation("initSheenLobeParameters");
}
template <typename T> void LambertBasedBrdfModel<T>::initSheenLobeParameters(T*, T) const
{
    throwMissingImplementation("initSheenLobeParameters");
}

// Copies the values unscaled, lobe parameters first and Fresnel after them: with 2 lobe and 3
// Fresnel parameters, the lobe fills entries 0 and 1 and Fresnel entries 2 to 4. A null Fresnel
// pointer leaves its entries untouched, so the caller must not rely on them then.
template <typename T>
void LambertBasedBrdfModel<T>::prepareSpecularParametersForBoundedOptimization(
    const T* lobe, const T* fresnel, T* variables, int) const
{
    const int lobeCount = getNumSpecularLobeParameters();
    for (int i = 0; i < lobeCount; ++i)
        variables[i] = lobe[i];
    const int fresnelCount = getNumFresnelParameters();
    if (hasFresnel() && fresnelCount > 0 && fresnel)
        for (int i = 0; i < fresnelCount; ++i)
            variables[lobeCount + i] = fresnel[i];
}
template <typename T>
void LambertBasedBrdfModel<T>::restoreSpecularParametersFromBoundedOptimization(
    const T*, T*, int) const
{
    throwMissingImplementation("restoreSpecularParametersFromBoundedOptimization");
}
// The default writes nothing, so the variables keep whatever the caller put there; the same holds
// for the restoring counterpart.
template <typename T>
void LambertBasedBrdfModel<T>::prepareFresnelParametersForBoundedOptimization(const T*, T*) const
{
}
template <typename T>
void LambertBasedBrdfModel<T>::restoreFresnelParametersForBoundedOptimization(const T*, T*) const
{
}
template <typename T>
void LambertBasedBrdfModel<T>::prepareSheenLobeParametersForBoundedOptimization(const T*, T*) const
{
    throwMissingImplementation("prepareSheenLobeParametersForBoundedOptimization");
}
template <typename T>
void LambertBasedBrdfModel<T>::restoreSheenLobeParametersFromBoundedOptimization(const T*, T*) const
{
    throwMissingImplementation("restoreSheenLobeParametersFromBoundedOptimization");
}
// The regularization weights default to 1 and the bound penalties to 0, so neither alters an
// optimizer's cost.
template <typename T> T LambertBasedBrdfModel<T>::sheenRegularizationWeight(const T*) const
{
    return T(1);
}
template <typename T> T LambertBasedBrdfModel<T>::sheenBoundPenalty(const T*, const T*) const
{
    return T(0);
}
template <typename T> void LambertBasedBrdfModel<T>::snapToIsotropic(T*, T*) const
{
}
template <typename T> T LambertBasedBrdfModel<T>::specularRegularizationWeight(const T*, int) const
{
    return T(1);
}
template <typename T>
T LambertBasedBrdfModel<T>::specularBoundPenalty(const T*, int, const T*) const
{
    return T(0);
}
template <typename T> T LambertBasedBrdfModel<T>::fresnelBoundPenalty(const T*) const
{
    return T(0);
}

// The size is in bytes, unlike the offsets above: 11 floats take 44 bytes where a float has 4.
template <typename T> int LambertBasedBrdfModel<T>::getEvaluationDataSize() const
{
    return plainFloats * int(sizeof(float));
}

// Copies the vectors, so the caller's arrays need not outlive this call. The scale is only stored
// here and is applied on evaluation.
template <typename T>
void LambertBasedBrdfModel<T>::prepareEvaluationData(
    const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const
{
    copy3(normal, data + dataNormal);
    copy3(view, data + dataView);
    copy3(light, data + dataLight);
    data[dataScale] = scale;
    data[dataRotation] = rotation;
}

// The same value is written to result and returned. The scale is multiplied in last, over diffuse
// and specular together.
template <typename T>
T LambertBasedBrdfModel<T>::evaluatePrepared(
    T& result, T diffuse, T specular, const T* lobe, const T* fresnel, const T* data) const
{
    T value = T(0);
    evaluateBrdfModel(*this, &value, 1, data + dataNormal, data[dataRotation], &diffuse, &specular,
        lobe, fresnel, data + dataLight, data + dataView, T(1), nullptr, nullptr);
    result = value * data[dataScale];
    return result;
}

template <typename T> int LambertBasedBrdfModel<T>::getComponentEvaluationDataSize() const
{
    return componentFloats * int(sizeof(float));
}

template <typename T>
void LambertBasedBrdfModel<T>::prepareComponentEvaluationData(
    const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const
{
    // Fills the shared front part first; the three derived entries are then added behind it.
    prepareEvaluationData(normal, rotation, scale, light, view, data);
    // A light below the horizon gets a cosine of 0 and thus no diffuse part.
    const T cosLight = std::max(dot3(normal, light), T(0));
    data[dataCosLight] = cosLight;
    // The scale is already included here, so evaluatePreparedComponents() must not apply it to the
    // diffuse part again.
    data[dataDiffuseTerm] = cosLight * invPi * scale;
    data[dataSchlickWeight] = T(0);
    if (hasFresnel()) {
        T half[3] = { light[0] + view[0], light[1] + view[1], light[2] + view[2] };
        const T length = std::sqrt(dot3(half, half));
        // Opposite light and view directions sum to zero. The half vector then stays zero, its
        // cosine is 0 and the weight becomes 1.
        if (length != T(0))
            for (T& c : half)
                c /= length;
        // Schlick's fifth power of one minus the cosine: a cosine of 0.5 gives 0.5^5 = 0.03125.
        data[dataSchlickWeight] = std::pow(T(1) - std::max(dot3(view, half), T(0)), T(5));
    }
}

// Writes three separate values: the diffuse term, the specular lobe and the Schlick weight.
// Diffuse and specular carry the scale, the weight does not, and no colours are applied, so the
// caller can combine them with different ones.
template <typename T>
void LambertBasedBrdfModel<T>::evaluatePreparedComponents(
    T* result, const T* lobe, const T* data) const
{
    result[0] = data[dataDiffuseTerm];
    result[1] = evaluateSpecular(data + dataNormal, data[dataRotation], lobe, data + dataLight,
                    data + dataView, data[dataCosLight])
        * data[dataScale];
    result[2] = data[dataSchlickWeight];
}

template <typename T>
bool LambertBasedBrdfModel<T>::needsParameterConversion(int target, int semantic) const
{
    // Conversion concerns only target 1, and there only the lobe and rotation textures of an
    // anisotropic model.
    return target == 1
        && (semantic == lumf::SpecularLobes || semantic == lumf::SpecularAnisoRotation)
        && isAnisotropic();
}

// The second source image is ignored by this default.
template <typename T>
bool LambertBasedBrdfModel<T>::convertParameterTexture(int target, int semantic, ov::Image<T>& out,
    std::size_t width, std::size_t height, std::size_t depth, const ov::Image<T>* source,
    const ov::Image<T>*) const
{
    return conversion::convertWidthTexture(
        isAnisotropic(), target, semantic, out, width, height, depth, source);
}

// Only float is instantiated, which keeps the sizes computed with sizeof(float) in step with T.
template class LambertBasedBrdfModel<float>;

} // namespace MIRAVEL::brdf
