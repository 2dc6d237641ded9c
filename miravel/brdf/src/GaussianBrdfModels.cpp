/*
 * Evaluates sums of Gaussian lobes placed around the mirror direction of the view, and wraps a
 * Lambert-based model so that it presents itself as the Gaussian2 kind. For a lobe sum, the light
 * is first moved into a frame built on the mirrored view, then the lobe parameters are blended
 * between two tabulated view angles, and each blended lobe is evaluated and added. The wrapper
 * does not use that path: apart from its kind, its cached anisotropy flag and the channel count of
 * the Gaussian texture, it forwards its calls to the model it holds.
 */
#include <miravel/brdf/GaussianBrdfModels.h>

#include <lumf/node/ResourceSemantics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace MIRAVEL::brdf {

namespace gaussian {

namespace {

struct Vec {
    float x, y, z;
};
float dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec scaled(const Vec& v, float f)
{
    return { v.x * f, v.y * f, v.z * f };
}
Vec normalized(const Vec& v)
{
    // A zero vector is returned as it is, which avoids a division by zero.
    const float length = std::sqrt(dot(v, v));
    return length != 0.0f ? scaled(v, 1.0f / length) : v;
}
Vec cross(const Vec& a, const Vec& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// Near the tangent u the first axis would be ill-defined: take an axis
// perpendicular to r from its smaller horizontal component instead.
constexpr float parallelLimit = 0.99999f;

/// The light in the frame (a, b, r) around the mirror direction r of the view.
Vec lightInMirrorFrame(const Vec& n, const Vec& v, const Vec& l)
{
    // u is perpendicular to n and has no y component; n = (0, 0, 1) gives u = (1, 0, 0).
    const Vec u = normalized({ n.z, 0.0f, -n.x });
    const float nv = dot(n, v);
    // Mirrors v about n, which needs n to be of unit length. With n = (0, 0, 1) and v = (0.6, 0,
    // 0.8), nv is 0.8 and r becomes (-0.6, 0, 0.8).
    const Vec r { 2.0f * nv * n.x - v.x, 2.0f * nv * n.y - v.y, 2.0f * nv * n.z - v.z };
    const float d = dot(r, u);
    Vec a;
    // Removing the part of u along r leaves an axis perpendicular to r. Continuing the example, d
    // = -0.6 gives (0.64, 0, 0.48), normalized to a = (0.8, 0, 0.6), and the cross product below
    // yields b = (0, 1, 0).
    if (std::abs(d) <= parallelLimit)
        a = normalized({ u.x - d * r.x, u.y - d * r.y, u.z - d * r.z });
    else if (std::abs(r.x) <= std::abs(r.y))
        a = scaled({ 0.0f, r.z, -r.y }, 1.0f / std::sqrt(r.z * r.z + r.y * r.y));
    else
        a = scaled({ -r.z, 0.0f, r.x }, 1.0f / std::sqrt(r.x * r.x + r.z * r.z));
    const Vec b = normalized(cross(r, a));
    return { dot(l, a), dot(l, b), dot(l, r) };
}

/// The fitted polynomial that makes the lobe integrate to its amplitude.
float normalizationPolynomial(float sigma)
{
    // At sigma = 1 the sum is about 0.4253. Towards sigma = 0 it approaches 0.15915492, which is 1
    // / (2 pi), so the divisor in lobeValue() shrinks and narrow lobes get higher peaks.
    const float s2 = sigma * sigma;
    return 0.099737905f * s2 * s2 + 0.007946787f * s2 * sigma + 0.15842627f * s2
        + 9.700369e-6f * sigma + 0.15915492f;
}

/// One lobe (x, y, sigma, A) at the light l' of the mirror frame.
float lobeValue(float x, float y, float sigma, float amplitude, float c, float s, const Vec& l)
{
    float z;
    // x and y are the lobe centre projected along r, so inside the rim the height z follows from
    // the unit length of the direction.
    if (x >= -1.0f && x <= 1.0f) {
        z = std::sqrt(1.0f - x * x - y * y);
    } else {
        // Directions past the rim continue on the lower hemisphere, period 2.
        const float folded = 2.0f * std::fmod((x + 1.0f) * 0.5f, 1.0f) - 1.0f;
        // For x = 1.5, fmod leaves 0.25 of 1.25, so folded is -0.5 and z is computed from that
        // value.
        z = std::sqrt(1.0f - folded * folded - y * y);
        const float sign = x > 0.0f ? 1.0f : -1.0f;
        // Dividing by twice the sign gives |x| / 2, and adding 0.5 before the floor rounds it to
        // the nearest turn. Odd turns lie below the rim: x = 1.5 gives floor(1.25) = 1 and flips
        // z, while x = 3.5 gives floor(2.25) = 2 and keeps it.
        if (static_cast<long long>(std::floor(x / (2.0f * sign) + 0.5f)) % 2 != 0)
            z = -z;
        // Must come after the turn count, which needs the unfolded x.
        x = folded;
    }
    // Turns the centre about r by the negative rotation angle: a quarter turn (c = 0, s = 1) takes
    // (1, 0) to (0, -1). The height z is unaffected.
    const Vec p { c * x + s * y, -s * x + c * y, z };
    // Rounding can push the dot product slightly above 1, where acos would return NaN. The lower
    // limit makes lights more than 90 degrees from the centre count as exactly 90 degrees away.
    const float g = std::clamp(dot(p, l), 0.0f, 1.0f);
    // t is the angle in units of sigma, so a light one sigma off the centre receives exp(-0.5),
    // about 0.61 of the peak.
    const float t = std::acos(g) / sigma;
    return amplitude * std::exp(-t * t * 0.5f)
        / (6.2831855f - 1.0f / normalizationPolynomial(sigma));
}

} // namespace

// Expects unit vectors and angles in radians. The lobe array holds one block per angle, each with
// lobeCount lobes of parametersPerLobe floats; the first four floats of a lobe are read as x, y,
// sigma and amplitude, so the stride must be at least 4. With a single angle, the angles array is
// not read.
float evaluateLobes(std::int32_t lobeCount, std::int32_t parametersPerLobe, const float* angles,
    std::size_t angleCount, const float* normal, float rotation, const float* lobe,
    const float* light, const float* view)
{
    if (lobeCount <= 0 || angleCount == 0)
        return 0.0f;
    const Vec n { normal[0], normal[1], normal[2] };
    const Vec v { view[0], view[1], view[2] };
    const Vec l = lightInMirrorFrame(n, v, { light[0], light[1], light[2] });

    // The two blocks to blend, as pointers and weights; one block when the
    // list has one angle.
    const std::size_t blockSize = std::size_t(lobeCount) * std::size_t(parametersPerLobe);
    const float* first = lobe;
    const float* second = lobe;
    float w = 0.0f;
    if (angleCount > 1) {
        // Not std::clamp: an unordered list may have its last angle first.
        const float theta
            = std::min(std::max(std::acos(std::clamp(dot(n, v), -1.0f, 1.0f)), angles[0]),
                angles[angleCount - 1]);
        // Finds the first interval that contains theta. For angles 0, 0.5 and 1 and theta = 0.6
        // the loop stops at i = 2, so blocks 1 and 2 are blended with w = 0.2.
        std::size_t i = 1;
        while (i < angleCount && !(angles[i - 1] <= theta && theta <= angles[i]))
            ++i;
        // An ascending list always has an interval for the limited theta; an unordered one may
        // have none, and then the result is 0.
        if (i == angleCount)
            return 0.0f;
        first = lobe + (i - 1) * blockSize;
        second = lobe + i * blockSize;
        w = (theta - angles[i - 1]) / (angles[i] - angles[i - 1]);
    }

    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    float sum = 0.0f;
    for (std::int32_t k = 0; k < lobeCount; ++k) {
        const float* p0 = first + std::size_t(k) * std::size_t(parametersPerLobe);
        const float* p1 = second + std::size_t(k) * std::size_t(parametersPerLobe);
        float q[4];
        // The parameters are blended, not the lobe values, so a lobe moves and changes width
        // between two angles instead of fading from one to the other. With one block, w = 0 leaves
        // the parameters unchanged.
        for (int j = 0; j < 4; ++j)
            q[j] = (1.0f - w) * p0[j] + w * p1[j];
        sum += lobeValue(q[0], q[1], q[2], q[3], c, s, l);
    }
    return sum;
}

} // namespace gaussian

void throwNotImplemented()
{
    throw std::runtime_error("Not implemented");
}

// The model must not be null, because its anisotropy is read here. That read goes through the
// member, since the argument has already been moved from; m_model must therefore stay declared
// before m_anisotropic.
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
    // The wrapped model's own kind is hidden here, so callers that branch on the kind see
    // Gaussian2.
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
    // With 2 lobes, 8 theta angles and 16 integral angles there are 8 * 2 + 16 = 32 entries, hence
    // 64 channels when isotropic and 128 when anisotropic.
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
    // Answers from the flag read at construction, the same one that sets the channel count, so the
    // two always agree.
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

// The evaluation calls from here on pass their arguments through untouched, so the lobe and
// Fresnel arrays must have the layout of the wrapped model.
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
void Gaussian2BrdfModelWrapper<T>::scaleSpecularLobeParameters(
    T* lobe, T factor, int boundRow) const
{
    m_model->scaleSpecularLobeParameters(lobe, factor, boundRow);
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
// Preparing and restoring both go to the same wrapped model, so the variables written by one have
// the layout the other reads.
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
void Gaussian2BrdfModelWrapper<T>::restoreParametersFromBoundedOptimization(
    const T* variables, T* lobe, T* fresnel, int boundRow) const
{
    m_model->restoreParametersFromBoundedOptimization(variables, lobe, fresnel, boundRow);
}

template class GaussianBrdfModel<float, 1>;
template class GaussianBrdfModel<float, 0>;
template class Gaussian2BrdfModelWrapper<float>;

} // namespace MIRAVEL::brdf
