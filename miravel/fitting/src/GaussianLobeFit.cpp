/*
 * Fits the Gaussian lobes of GaussianLobeEvaluator to a BRDF model, one view angle at a time.
 * fitGaussianLobes seeds the lobe records in out, samples the model on a grid of lights, keeps the
 * brighter samples and runs a least-squares minimiser over them, with a strategy chosen by how
 * elongated the lobe is. The records in out are both the start and the result, so each step builds
 * on what the one before wrote. fitGaussianLobesForAngles repeats this per angle and averages the
 * errors.
 */
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/fitting/GaussianFitCostFunctions.h>
#include <miravel/fitting/GaussianLobeFit.h>
#include <miravel/fitting/LobeHelpers.h>
#include <miravel/minimizer/MinimizerFactory.h>

#include "GaussianLobeConstants.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace MIRAVEL::fitting::gaussian {

namespace {

// Tied to the 8 in fill: indices 0 to 16 map to -1 to 1, and index 8 puts one sample exactly on
// the normal.
constexpr int gridSize = 17;
constexpr float tolerance = 1e-8f;

// The samples of one view: lights on the stereographic grid about the normal,
// above the horizon, with the model's value.
struct SampleGrid {
    std::array<float, 3 * gridSize * gridSize> directions {};
    std::array<float, gridSize * gridSize> values {};
    std::int64_t count = 0;

    // Calls keep for each light above the horizon; keep writes the value and returns whether the
    // sample stays. Kept samples are packed at the front, so entries from count on are leftovers
    // and must not be read.
    template <typename Keep> void fill(float extent, Keep&& keep)
    {
        count = 0;
        for (int i = 0; i < gridSize; ++i)
            for (int j = 0; j < gridSize; ++j) {
                const float x = 2.0f * extent * (float(i) / 8.0f - 1.0f);
                const float y = 2.0f * extent * (float(j) / 8.0f - 1.0f);
                // Inverse stereographic projection, which gives unit vectors. Points with x * x +
                // y * y >= 1 land on or below the horizon: the corner x = y = 1 has z = -1/3 and
                // is dropped.
                const float s = 1.0f + x * x + y * y;
                const Vector3 l { 2.0f * y / s, 2.0f * x / s, (1.0f - x * x - y * y) / s };
                if (!(double(l.z) > 1e-6))
                    continue;
                float value = 0.0f;
                if (!keep(l, value))
                    continue;
                directions[std::size_t(3 * count)] = l.x;
                directions[std::size_t(3 * count + 1)] = l.y;
                directions[std::size_t(3 * count + 2)] = l.z;
                values[std::size_t(count)] = value;
                ++count;
            }
    }
};

template <typename CostFunction>
void minimize(CostFunction& cost, std::vector<float>& parameters, int factor)
{
    const auto minimizer = minimizer::createMinimizer<float>(2, &cost, int(parameters.size()), 1,
        false, nullptr, minimizer::LevenbergMarquardtMinimizer);
    minimizer->minimize(parameters.data(), nullptr, nullptr, tolerance, factor);
}

} // namespace

float fitGaussianLobes(const LobeModelPointer& model, float* out, const float* modelParams,
    const brdf::BrdfModelInfo& info, bool fit, float theta, float phi)
{
    // For an isotropic model this stands for one lobe of width sqrt2 * modelParams[0] and scale 1.
    if (!fit) {
        out[0] = sqrt2;
        out[1] = 1.0f;
        return 0.0f;
    }
    const int numLobes = info.numGaussLobes;
    const GaussianLobeEvaluator evaluator(model, std::uint32_t(numLobes));
    const Vector3 view { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
        std::cos(theta) };
    const Vector3 normal { 0.0f, 0.0f, 1.0f };
    const Vector3 mirror = reflect(view, normal);

    const float width = model->getLobeWidthAt(modelParams);
    float widthMin = width, widthMax = width, reach = width;
    GaussianFitLobeLayout layout;
    float ratio = 1.0f;
    if (info.anisotropic) {
        const auto [wx, wy] = model->getAnisotropicLobeWidths(modelParams);
        // Both widths vanish, so the ratio wx / wy would have no meaning; ratio stays 1.
        if (std::max(wx, wy) <= FLT_EPSILON) {
            widthMin = widthMax = reach = 0.0f;
        } else {
            if (model->getModelKind() != decode::SpecularVariant::Ward) {
                widthMin = std::min(wx, wy);
                widthMax = std::max(wx, wy);
            }
            if (wy > wx) {
                layout.offsetDirectionX = 0.0f;
                layout.offsetDirectionY = 1.0f;
                ratio = wy / wx;
                // Side lobes reach as far as the wide axis, but no further than numLobes narrow
                // widths: wx = 0.1, wy = 0.4 and 3 lobes give ratio 4 and reach 0.3.
                reach = std::min(wy, wx * float(numLobes));
            } else {
                ratio = wx / wy;
                reach = std::min(wx, wy * float(numLobes));
            }
        }
    }
    // The limits bracket the seed width by half either way, so 0.1 may move between 0.05 and 0.15.
    layout.widthMax = std::clamp(1.5f * widthMin, 0.0007071068f, 0.84852815f);
    layout.widthMin = std::clamp(0.5f * widthMin, 0.0007071068f, 0.84852815f);

    // The evaluator reads the same memory as four floats per lobe, so GaussianLobeRecord must keep
    // exactly that layout.
    auto* records = reinterpret_cast<GaussianLobeRecord*>(out);
    if (info.anisotropic) {
        for (int i = 0; i < numLobes; ++i) {
            // With 3 lobes and reach 0.3 the offsets are 0, 0.15 and 0.3. A single lobe is handled
            // apart because the division would be 0 / 0.
            const float t
                = numLobes == 1 ? 0.0f : float(i) / float(numLobes - 1) * std::min(reach, 0.7f);
            records[i] = { t * layout.offsetDirectionX, t * layout.offsetDirectionY, widthMin,
                i == 0 ? 1.0f : 0.05f };
        }
        // Scales the central lobe by the ratio of model to mixture in the mirror direction, so
        // that the fit starts near the right height. A mixture of about 0 leaves the scale at 1.
        const float mixture = evaluator.evaluate(normal, 0.0f, modelParams, out, mirror, view);
        if (mixture > FLT_MIN)
            records[0].scale = model->evaluateSpecular(&normal.x, 0.0f, modelParams, &mirror.x,
                                   &view.x, std::max(dot(mirror, normal), 0.0f))
                / mixture;
    }

    // The brighter part of the samples: above the 60th percentile for
    // elongated lobes, the 40th otherwise.
    const float extent = std::min(3.0f * widthMax / pi, 0.5f);
    const auto modelValue = [&](const Vector3& l) {
        return model->evaluateSpecular(&normal.x, 0.0f, modelParams, &l.x, &view.x, l.z);
    };
    SampleGrid grid;
    grid.fill(extent, [&](const Vector3& l, float& value) {
        value = modelValue(l);
        return true;
    });
    std::vector<float> sorted(grid.values.begin(), grid.values.begin() + grid.count);
    std::sort(sorted.begin(), sorted.end());
    const double percentile = ratio > 2.0f ? 0.6 : 0.4;
    // The sample on the normal is above the horizon, so the list is not empty and the index stays
    // in range: 289 samples give index 173 at 0.6 and 115 at 0.4. Samples equal to the threshold
    // pass, so the second fill keeps at least one.
    const float threshold = sorted[std::size_t(std::floor(double(grid.count) * percentile))];
    grid.fill(extent, [&](const Vector3& l, float& value) {
        value = modelValue(l);
        return value >= threshold;
    });
    // Points into grid, which must outlive the cost functions and must not be filled again.
    const GaussianFitSamples samples { grid.directions.data(), grid.values.data(), grid.count,
        view };

    if (!info.anisotropic) {
        GaussianFitCostFnIsoScale cost(GaussianLobeEvaluator(model, 1), modelParams, samples);
        // Only the scale is fitted, starting from the value the caller left in out[1]; the width
        // factor is fixed at sqrt2.
        std::vector<float> parameters { out[1] };
        minimize(cost, parameters, 200);
        out[0] = sqrt2;
        out[1] = std::max(parameters[0], 0.0f);
    } else if (ratio < 2.0f) {
        GaussianFitCostFnAll cost(evaluator, modelParams, samples, layout);
        std::vector<float> parameters = cost.initParameters(out);
        minimize(cost, parameters, 400);
        cost.applyParameters(parameters.data(), out);
    } else {
        GaussianFitCostFnSigmaScale sigmaScale(evaluator, modelParams, samples, layout);
        GaussianFitCostFnOffsetScale offsetScale(evaluator, modelParams, samples, layout);
        // Elongated lobes alternate between two smaller problems. Each starts from the records the
        // other has just written to out, so applyParameters has to run before the next
        // initParameters.
        for (int round = 0; round < 2; ++round) {
            std::vector<float> parameters = sigmaScale.initParameters(out);
            minimize(sigmaScale, parameters, 200);
            sigmaScale.applyParameters(parameters.data(), out);
            parameters = offsetScale.initParameters(out);
            minimize(offsetScale, parameters, 200);
            offsetScale.applyParameters(parameters.data(), out);
        }
    }
    // Record 0 is left out of the sort because the evaluator always places it on the normal. The
    // side lobes are put in order of their offset along the wide axis.
    if (info.anisotropic && numLobes > 2)
        std::sort(records + 1, records + numLobes,
            [&](const GaussianLobeRecord& a, const GaussianLobeRecord& b) {
                return lobeOrderLess(layout.offsetDirectionX, layout.offsetDirectionY, a, b);
            });

    double sum = 0.0;
    for (std::int64_t i = 0; i < samples.count; ++i) {
        const float* d = samples.directions + 3 * i;
        const float r
            = evaluator.evaluate(normal, 0.0f, modelParams, out, { d[0], d[1], d[2] }, view)
            - samples.values[i];
        sum += double(r) * double(r);
    }
    // The root of the summed squares over the count, not a root mean square: 100 samples each off
    // by 0.1 give 1 / 100 = 0.01.
    return float(std::sqrt(sum)) / float(samples.count);
}

float fitGaussianLobesForAngles(const LobeModelPointer& model, float* out, const float* modelParams,
    const brdf::BrdfModelInfo& info, bool fit)
{
    const auto& angles = info.gaussThetaAngles;
    if (angles.empty())
        return 0.0f;
    // Floats per angle in out: 4 parameters and 3 lobes put the second angle at out + 12. Without
    // angles out is left untouched.
    const std::size_t stride = std::size_t(info.numGaussParams) * std::size_t(info.numGaussLobes);
    float sum = 0.0f;
    for (std::size_t i = 0; i < angles.size(); ++i)
        sum += fitGaussianLobes(model, out + i * stride, modelParams, info, fit, angles[i], 0.0f);
    return sum / float(angles.size());
}

} // namespace MIRAVEL::fitting::gaussian
