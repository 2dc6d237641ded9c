/*
 * Evaluates a specular lobe as a sum of warped Gaussians. evaluate turns light and view into a
 * frame about the normal and passes them to evaluateLocal, which places the lobe axes, sums
 * evaluateGaussianLobe over them and blends in the model itself at grazing views; evaluate then
 * divides by pi and the product of the model widths. The GGX kind takes its geometry term per lobe
 * and other kinds take it once on the sum, so both places must test the same flag.
 */
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/fitting/GaussianLobeEvaluator.h>

#include "GaussianLobeConstants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace MIRAVEL::fitting::gaussian {

namespace {

constexpr float twoPi = 6.2831855f;
/// sin 0.5 degrees: a view just above the horizon.
constexpr float nearHorizon = 0.0087265363f;

const float* data(const Vector3& v)
{
    return &v.x;
}

// The axis of an off-centre lobe; offsets beyond 1 fold over onto the lower
// hemisphere.
Vector3 offCentreAxis(float offsetX, float offsetY)
{
    if (offsetX <= 1.0f)
        return { offsetX, offsetY,
            std::sqrt(std::max(0.0f, 1.0f - offsetX * offsetX - offsetY * offsetY)) };
    // An offset of 1.5 becomes 2 * 0.25 - 1 = -0.5, and floor(1.25) = 1 is odd, so z turns
    // negative.
    const float folded = 2.0f * std::fmod((offsetX + 1.0f) * 0.5f, 1.0f) - 1.0f;
    const float z = std::sqrt(std::max(0.0f, 1.0f - folded * folded - offsetY * offsetY));
    const bool lower = std::fmod(std::floor(offsetX * 0.5f + 0.5f), 2.0f) != 0.0f;
    return { folded, offsetY, lower ? -z : z };
}

// The direction at angle theta from V, turned towards `towards`.
Vector3 turnedView(Vector3 view, Vector3 towards, float cosTheta, float sinTheta)
{
    const Vector3 across = cross(towards, view);
    // With towards parallel to view there is no plane to turn in, and normalising the zero cross
    // product would fail.
    if (dot(across, across) <= FLT_MIN)
        return cosTheta * view;
    return cosTheta * view + sinTheta * normalize(cross(view, normalize(across)));
}

} // namespace

// anisotropic is read through the member because lobeModel has been moved from, so the class must
// declare model ahead of it.
GaussianLobeEvaluator::GaussianLobeEvaluator(
    std::shared_ptr<const brdf::LambertBasedBrdfModel<float>> lobeModel, std::uint32_t lobeCount)
    : model(std::move(lobeModel))
    , numLobes(std::int32_t(lobeCount))
    , anisotropic(model->isAnisotropic())
{
}

float GaussianLobeEvaluator::evaluate(Vector3 normal, float rotation, const float* modelParams,
    const float* lobes, Vector3 light, Vector3 view) const
{
    const Vector3 t = normalize({ normal.z, 0.0f, -normal.x });
    const Vector3 b = normalize(cross(normal, t));
    const Vector3 l { dot(light, t), dot(light, b), dot(light, normal) };
    const Vector3 v { dot(view, t), dot(view, b), dot(view, normal) };
    const float value = evaluateLocal(rotation, modelParams, lobes, l, v, dot(light, normal));
    return value * (1.0f / pi) / (modelParams[0] * modelParams[anisotropic ? 1 : 0]);
}

float GaussianLobeEvaluator::evaluateLocal(float rotation, const float* modelParams,
    const float* lobes, Vector3 light, Vector3 view, float cosLight) const
{
    if (view.z <= 0.0f || cosLight <= 0.0f)
        return 0.0f;
    const bool isGGX = model->getModelKind() == decode::SpecularVariant::GGX;
    const auto lobe = [&](Vector3 axis, float width, float scale) {
        return evaluateGaussianLobe(
            *this, axis, rotation, modelParams, isGGX, width, scale, light, view, cosLight);
    };
    float sum = 0.0f;
    if (!anisotropic) {
        sum = lobe({ 0.0f, 0.0f, 1.0f }, modelParams[0] * lobes[0], lobes[1]);
    } else {
        const float c = std::cos(rotation);
        const float s = std::sin(rotation);
        sum = lobe({ 0.0f, 0.0f, 1.0f }, lobes[2], lobes[3]);
        // Records hold four floats: offset x and y, width, scale. Record 0 sits on the normal
        // whatever its offsets; each later one adds a mirrored pair, so 3 records make 5 lobes.
        for (int i = 1; i < numLobes; ++i) {
            const float* record = lobes + 4 * i;
            const Vector3 p = offCentreAxis(record[0], record[1]);
            const Vector3 rotated { c * p.x + s * p.y, -s * p.x + c * p.y, p.z };
            sum += lobe(rotated, record[2], record[3]);
            sum += lobe({ -rotated.x, -rotated.y, rotated.z }, record[2], record[3]);
        }
    }
    if (!isGGX) {
        const Vector3 h = normalize(light + view);
        sum *= model->geometryTerm(rotation, modelParams, data(light), data(view), data(h))
            * cosLight;
    }
    const float grazing = model->grazingTerm(rotation, modelParams, data(view));
    if (grazing > 0.0f) {
        const Vector3 g = normalize({ view.x, view.y, nearHorizon });
        const Vector3 up { 0.0f, 0.0f, 1.0f };
        sum = grazing
                * model->evaluateSpecularUnnormalized(
                    data(up), rotation, modelParams, data(light), data(g), cosLight)
            + (1.0f - grazing) * sum;
    }
    return sum;
}

float evaluateGaussianLobe(const GaussianLobeEvaluator& evaluator, Vector3 axis, float rotation,
    const float* modelParams, bool isGGX, float width, float scale, Vector3 light, Vector3 view,
    float cosLight)
{
    const Vector3 h = normalize(light + view);
    const float vh = dot(view, h);
    if (vh <= 0.0f)
        return 0.0f;
    const float pv = dot(axis, view);
    float u = 0.1f * vh;
    // u moves from 0.1 vh to the mean of pv and vh, in full once light or view is 0.1 above the
    // horizon. As the larger cosine m goes from 0.9 to 1, u is pulled on to m: pv = 1 and vh = 0.9
    // give 0.95, then 1.
    const float d = std::abs((pv + vh) * 0.5f) - u;
    if (d > 0.0f)
        u += std::min(1.0f, 10.0f * std::max(cosLight, view.z)) * d;
    const float m = std::max(pv, vh);
    if (m > 0.9f)
        u += (m - u) * (m - 0.9f) * 10.0f;
    const float theta = 2.0f * std::acos(std::clamp(u, -1.0f, 1.0f));

    const Vector3 r = 2.0f * pv * axis - view;
    if (isGGX && r.z <= 0.0f)
        return 0.0f;
    const float a1 = std::sqrt(gaussianLobeIntegral(width) / pi);
    const float a2 = std::sqrt(gaussianLobeIntegral(u * width) / pi);
    // The spread is divided by below; it is 0 for a lobe of width 0.
    if (a2 <= 0.0f)
        return 0.0f;

    float g = std::max(dot(light, r), 0.0f);
    if (g > 0.0f) {
        const float cosTheta = std::cos(theta);
        const float sinTheta = std::sin(theta);
        const Vector3 a = turnedView(view, axis, cosTheta, sinTheta);
        const Vector3 b = turnedView(view, light, cosTheta, sinTheta);
        // light - r is split at a and b, which both lie at theta from the view: the steps towards
        // and away from the view scale with a1, the step around it with the narrower a2. For light
        // = r the parts cancel, so the exponent is 0 and the lobe peaks.
        const Vector3 x = ((light - b) + (a - r)) / a1 + (b - a) / a2;
        // Only the part of x perpendicular to r counts in the exponent, which is therefore 0 or
        // less up to rounding.
        const float along = dot(x, r);
        g *= std::exp(along * along - dot(x, x));
    }
    if (g <= 0.0f)
        return 0.0f;
    g *= scale;
    if (isGGX)
        g *= evaluator.model->geometryTerm(rotation, modelParams, data(r), data(view), data(axis))
            * r.z;
    return g;
}

float gaussianLobeIntegral(float a)
{
    // For small a the formula below subtracts two numbers close to 2 pi and loses its digits. The
    // quadratic gives 0.0025 at a = 0.02.
    if (a <= 0.02f)
        return twoPi * a * a;
    const float a2 = a * a;
    const float denominator = 0.099737905f * a2 * a2 + 0.007946787f * a2 * a + 0.15842627f * a2
        + 9.700369e-6f * a + 0.15915492f;
    return std::max(0.0f, twoPi - 1.0f / denominator);
}

} // namespace MIRAVEL::fitting::gaussian
