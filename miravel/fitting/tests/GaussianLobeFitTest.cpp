/*
 * Checks the Gaussian fit at two levels. The cost-function tests pass raw parameter vectors to
 * applyParameters and read back lobe records, showing how bounds and the order between
 * neighbouring lobes are enforced during decoding, whatever values the vector holds. The fit tests
 * run the whole search and compare it with a closed-form least-squares scale, or check the lobes'
 * order and the error against the model's peak. Records are passed as a pointer to their first
 * float, so GaussianLobeRecord has to stay four contiguous floats: offsetX, offsetY, width, scale.
 */
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>
#include <miravel/fitting/GaussianFitCostFunctions.h>
#include <miravel/fitting/GaussianLobeFit.h>

#include "LobeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The cost functions of the Gaussian fit and the per-angle fit against the
// GGX lobes it stands for.

namespace MIRAVEL::fitting::gaussian {
namespace {

using test::anisotropicGGX;
using test::isotropicGGX;
using test::sqrt2;

constexpr float kPi = 3.14159265f;

GaussianFitSamples noSamples()
{
    // Null data with a count of 0 is enough for tests that convert between parameters and lobes
    // and do not ask for residuals.
    return { nullptr, nullptr, 0, { 0.0f, 0.0f, 1.0f } };
}

// --- cost functions -------------------------------------------------------------------------

TEST(GaussianFitCostFunctions, WidthsAreBoundedAndNeverGrow)
{
    const float params[] = { 0.3f, 0.4f };
    // The first two values are the offset direction, here along x; the last two are the lower and
    // upper width bounds.
    const GaussianFitLobeLayout layout { 1.0f, 0.0f, 0.15f, 0.45f };
    const GaussianFitCostFnAll cost(
        GaussianLobeEvaluator(anisotropicGGX(), 3), params, noSamples(), layout);
    std::vector<GaussianLobeRecord> lobes(3);
    // Inverse width 0 is width 10000, held at the upper bound; a huge inverse
    // width is 0.0001, held at widthMin; lobe 2 may not outgrow lobe 1.
    const float q[] = { 0.0f, 0.5f, 1.0f, 1e6f, 0.3f, 0.5f, 0.01f, 0.6f, 0.4f };
    // q holds (inverse width, offset, scale) per lobe, the inverse width being 0.1 / width. Lobe 2
    // asks for 0.1 / 0.01 = 10 and is held at lobe 1's already bounded 0.15, so lobes must be
    // decoded in order.
    cost.applyParameters(q, &lobes[0].offsetX);
    EXPECT_FLOAT_EQ(lobes[0].width, 0.45f);
    EXPECT_FLOAT_EQ(lobes[1].width, 0.15f);
    EXPECT_FLOAT_EQ(lobes[2].width, 0.15f);
    // Lobe 0 sits at the centre whatever its offset parameter.
    EXPECT_EQ(lobes[0].offsetX, 0.0f);
    EXPECT_EQ(lobes[0].offsetY, 0.0f);
    // With direction (1, 0) the y offsets stay 0. The cap of 0.99 keeps a lobe's axis above the
    // horizon: its z is at least sqrt(1 - 0.9801), about 0.14.
    for (const auto& lobe : lobes) {
        EXPECT_GE(lobe.offsetX, 0.0f);
        EXPECT_LE(lobe.offsetX, 0.99f);
        EXPECT_EQ(lobe.offsetY, 0.0f);
    }
}

TEST(GaussianFitCostFunctions, ScalesAreNonNegativeAndNeverGrow)
{
    const float params[] = { 0.3f, 0.4f };
    const GaussianFitLobeLayout layout { 1.0f, 0.0f, 0.1f, 0.5f };
    const GaussianFitCostFnAll cost(
        GaussianLobeEvaluator(anisotropicGGX(), 3), params, noSamples(), layout);
    std::vector<GaussianLobeRecord> lobes(3);
    const float q[] = { 0.5f, 0.0f, -2.0f, 0.5f, 0.3f, 1.0f, 0.5f, 0.6f, 1.0f };
    cost.applyParameters(q, &lobes[0].offsetX);
    // The scale -2 is raised to 0. Lobe 1 asks for 1 but is capped by lobe 0's bounded scale, so
    // it drops to 0 as well.
    EXPECT_EQ(lobes[0].scale, 0.0f);
    EXPECT_EQ(lobes[1].scale, 0.0f);
    const float larger[] = { 0.5f, 0.0f, 2.0f, 0.5f, 0.3f, 3.0f, 0.5f, 0.6f, 1.0f };
    cost.applyParameters(larger, &lobes[0].offsetX);
    // Now lobe 1's 3 is cut to lobe 0's 2, while lobe 2's 1 is already below the cap and passes.
    EXPECT_EQ(lobes[0].scale, 2.0f);
    EXPECT_EQ(lobes[1].scale, 2.0f);
    EXPECT_EQ(lobes[2].scale, 1.0f);
}

// An offset beyond the previous lobe's reach is pulled in, one short of it
// pushed out: hi = 1.5 (w + wp) + ep, lo = 0.5 (wp - w) + ep.
TEST(GaussianFitCostFunctions, OffsetsFollowThePreviousLobe)
{
    const float params[] = { 0.3f, 0.4f };
    const GaussianFitLobeLayout layout { 0.0f, 1.0f, 0.01f, 0.1f };
    GaussianFitCostFnOffsetScale cost(
        GaussianLobeEvaluator(anisotropicGGX(), 3), params, noSamples(), layout);
    std::vector<GaussianLobeRecord> start { { 0.0f, 0.0f, 0.1f, 1.0f }, { 0.0f, 0.2f, 0.06f, 0.5f },
        { 0.0f, 0.3f, 0.02f, 0.2f } };
    // This vector holds just (offset, scale) per lobe. initParameters also remembers the widths,
    // which applyParameters later writes into fresh records, so it has to run first.
    const std::vector<float> parameters = cost.initParameters(&start[0].offsetX);
    // The y offsets are read, as the offset direction is (0, 1).
    EXPECT_EQ(parameters, (std::vector<float> { 0.0f, 1.0f, 0.2f, 0.5f, 0.3f, 0.2f }));
    std::vector<GaussianLobeRecord> lobes(3);
    const float q[] = { 0.0f, 1.0f, 0.9f, 0.5f, -0.5f, 0.2f };
    cost.applyParameters(q, &lobes[0].offsetX);
    // Lobe 0 is at offset 0, so the upper limit is 1.5 * 0.16 = 0.24 and the requested 0.9 is cut
    // to it.
    EXPECT_FLOAT_EQ(lobes[1].offsetY, 1.5f * (0.06f + 0.1f));
    // The requested -0.5 is raised to 0.02 + 0.24 = 0.26. The base is lobe 1's limited offset
    // 0.24, not the 0.9 it asked for.
    EXPECT_FLOAT_EQ(lobes[2].offsetY, 0.5f * (0.06f - 0.02f) + lobes[1].offsetY);
    EXPECT_EQ(lobes[1].offsetX, 0.0f);
    // The widths stay as they were, unclamped.
    EXPECT_EQ(lobes[0].width, 0.1f);
    EXPECT_EQ(lobes[2].width, 0.02f);
}

TEST(GaussianFitCostFunctions, SigmaScaleKeepsTheOffsets)
{
    const float params[] = { 0.3f, 0.4f };
    const GaussianFitLobeLayout layout { 1.0f, 0.0f, 0.01f, 0.5f };
    GaussianFitCostFnSigmaScale cost(
        GaussianLobeEvaluator(anisotropicGGX(), 2), params, noSamples(), layout);
    const std::vector<GaussianLobeRecord> start { { 0.0f, 0.0f, 0.2f, 1.0f },
        { 0.25f, 0.0f, 0.1f, 0.5f } };
    std::vector<float> parameters = cost.initParameters(&start[0].offsetX);
    // Pairs of (inverse width, scale): 0.1 / 0.2 = 0.5 for lobe 0 and 0.1 / 0.1 = 1 for lobe 1.
    EXPECT_EQ(parameters, (std::vector<float> { 0.5f, 1.0f, 1.0f, 0.5f }));
    std::vector<GaussianLobeRecord> lobes(2);
    cost.applyParameters(parameters.data(), &lobes[0].offsetX);
    // The records were freshly zeroed, so the 0.25 comes from what initParameters stored, not from
    // the parameters.
    EXPECT_FLOAT_EQ(lobes[1].offsetX, 0.25f);
    EXPECT_FLOAT_EQ(lobes[1].width, 0.1f);
}

TEST(GaussianFitCostFunctions, ResidualsAreAbsoluteDifferences)
{
    const float params[] = { 0.3f };
    // Two unit directions, the normal and one tilted towards x; 0.91 is 1 - 0.3^2.
    const float directions[] = { 0.0f, 0.0f, 1.0f, 0.3f, 0.0f, std::sqrt(0.91f) };
    const float values[] = { -5.0f, 100.0f };
    const GaussianFitSamples samples { directions, values, 2, { 0.0f, 0.0f, 1.0f } };
    GaussianFitCostFnIsoScale cost(GaussianLobeEvaluator(isotropicGGX(), 1), params, samples);
    EXPECT_EQ(cost.getNumResiduals(), 2);
    EXPECT_FALSE(cost.hasJacobian());
    const float q = -1.0f;
    float record[2];
    cost.applyParameters(&q, record);
    // The scale is the one free parameter here: the relative width is fixed at sqrt2, and the
    // scale -1 is raised to 0.
    EXPECT_EQ(record[0], sqrt2);
    EXPECT_EQ(record[1], 0.0f);
    const float scale = 1.0f;
    // The residuals use the parameters set here; applyParameters above just filled the caller's
    // record.
    cost.setParameters(&scale);
    float residuals[2];
    cost.evaluateResiduals(residuals, 1);
    const float lobe[] = { sqrt2, 1.0f };
    const GaussianLobeEvaluator evaluator(isotropicGGX(), 1);
    const float atNormal = evaluator.evaluate(
        { 0.0f, 0.0f, 1.0f }, 0.0f, params, lobe, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f });
    // The target is -5, so |m - (-5)| is m + 5. The target 100 tests the other sign, where a
    // signed difference would be negative.
    EXPECT_FLOAT_EQ(residuals[0], atNormal + 5.0f);
    EXPECT_GT(residuals[1], 0.0f);
}

// --- the fit ------------------------------------------------------------------------------------

brdf::BrdfModelInfo description(bool anisotropic, int lobes, std::vector<float> angles)
{
    brdf::BrdfModelInfo info;
    info.anisotropic = anisotropic;
    info.numGaussLobes = lobes;
    // Floats per lobe: offset x, offset y, width and scale, or just width and scale. An output
    // buffer needs angles * lobes * this many floats, e.g. 2 * 3 * 4 = 24 for the anisotropic fit
    // below.
    info.numGaussParams = anisotropic ? 4 : 2;
    info.gaussThetaAngles = std::move(angles);
    return info;
}

TEST(GaussianLobeFit, WithoutFittingEveryAngleGetsTheDefaultLobe)
{
    const auto info = description(false, 1, { 0.0f, 0.5f, 1.0f });
    // The fill of -1 would expose a slot that was not written: 3 angles * 1 lobe * 2 floats.
    std::vector<float> out(6, -1.0f);
    const float params[] = { 0.3f };
    EXPECT_EQ(fitGaussianLobesForAngles(isotropicGGX(), out.data(), params, info, false), 0.0f);
    EXPECT_EQ(out, (std::vector<float> { sqrt2, 1.0f, sqrt2, 1.0f, sqrt2, 1.0f }));
    // With an empty angle list nothing may be written, even with fitting switched on.
    std::vector<float> untouched(2, -1.0f);
    EXPECT_EQ(fitGaussianLobesForAngles(
                  isotropicGGX(), untouched.data(), params, description(false, 1, {}), true),
        0.0f);
    EXPECT_EQ(untouched, (std::vector<float> { -1.0f, -1.0f }));
}

// The isotropic fit moves the scale alone, a linear least-squares problem:
// its answer is sum v m / sum m^2 over the kept samples, m the mixture at
// scale 1. The GGX grazing blend adds a part m0 that does not scale, which
// the GGX case subtracts.
TEST(GaussianLobeFit, IsotropicScaleIsTheLeastSquaresScale)
{
    const float params[] = { 0.3f };
    const auto info = description(false, 1, {});
    const Vector3 n { 0.0f, 0.0f, 1.0f };
    const struct {
        const char* name;
        LobeModelPointer model;
        float theta;
        double tolerance;
    } cases[] = {
        { "Ward", std::make_shared<brdf::Ward92BrdfModel<float, 0, 1, 0>>(), 0.0f, 1e-4 },
        { "Ward", std::make_shared<brdf::Ward92BrdfModel<float, 0, 1, 0>>(), 0.6f, 1e-4 },
        { "GGX", isotropicGGX(), 0.0f, 1e-4 },
        // The blended part leaves a flatter cost; single-precision residuals
        // end the search a little earlier.
        { "GGX", isotropicGGX(), 0.6f, 1e-3 },
    };
    for (const auto& c : cases) {
        const GaussianLobeEvaluator evaluator(c.model, 1);
        float out[2] = { 0.0f, 0.0f };
        const float error = fitGaussianLobes(c.model, out, params, info, true, c.theta, 0.0f);
        EXPECT_EQ(out[0], sqrt2);
        const Vector3 v { std::sin(c.theta), 0.0f, std::cos(c.theta) };
        // The kept samples: the stereographic grid above the horizon, values
        // at or above the 40th percentile.
        const float extent = std::min(3.0f * c.model->getLobeWidthAt(params) / kPi, 0.5f);
        std::vector<std::pair<Vector3, float>> samples;
        for (int i = 0; i < 17; ++i)
            for (int j = 0; j < 17; ++j) {
                // Index 8 gives 0, so the grid's centre is the normal; indices 0 and 16 give -2
                // and +2 times extent, at most -1 and 1.
                const float x = 2.0f * extent * (float(i) / 8.0f - 1.0f);
                const float y = 2.0f * extent * (float(j) / 8.0f - 1.0f);
                const float s = 1.0f + x * x + y * y;
                // Inverse stereographic projection, which yields unit vectors. At x = y = 1, s is
                // 3 and z is -1/3, a corner that the next test drops. Swapping x and y merely
                // reorders this symmetric grid.
                const Vector3 l { 2.0f * y / s, 2.0f * x / s, (1.0f - x * x - y * y) / s };
                if (double(l.z) > 1e-6)
                    samples.push_back(
                        { l, c.model->evaluateSpecular(&n.x, 0.0f, params, &l.x, &v.x, l.z) });
            }
        std::vector<float> values;
        for (const auto& sample : samples)
            values.push_back(sample.second);
        std::sort(values.begin(), values.end());
        // If all 289 samples lie above the horizon the index is 115 (115.6 truncated), so at least
        // 174 are kept; values equal to the threshold stay in.
        const float threshold = values[std::size_t(double(values.size()) * 0.4)];
        double vm = 0.0, mm = 0.0, sumSquares = 0.0;
        int kept = 0;
        const float unit[] = { sqrt2, 1.0f };
        const float zero[] = { sqrt2, 0.0f };
        for (const auto& [l, value] : samples) {
            if (value < threshold)
                continue;
            // A lobe of scale 0 leaves just the grazing blend. Taking m0 off both the target and
            // the unit mixture makes the problem linear in the scale again.
            const double m0 = evaluator.evaluate(n, 0.0f, params, zero, l, v);
            const double m = evaluator.evaluate(n, 0.0f, params, unit, l, v) - m0;
            vm += (double(value) - m0) * m;
            mm += m * m;
            // Uses the fitted scale and not vm / mm, so the reported error is checked at the point
            // where the search really stopped.
            const double r = m0 + out[1] * m - value;
            sumSquares += r * r;
            ++kept;
        }
        EXPECT_NEAR(out[1], vm / mm, c.tolerance * vm / mm) << c.name << " " << c.theta;
        // The error is the root of the summed squares divided by the count, not a root mean
        // square: four residuals of 1 give 2 / 4 = 0.5.
        EXPECT_NEAR(error, std::sqrt(sumSquares) / kept, 1e-4 * error) << c.name << " " << c.theta;
    }
}

// The model's value in the mirror direction of a view tilted by theta towards +x, used as the
// yardstick for the fit error.
float peakValue(const LobeModelPointer& model, const float* params, float theta)
{
    const Vector3 n { 0.0f, 0.0f, 1.0f };
    const Vector3 v { std::sin(theta), 0.0f, std::cos(theta) };
    const Vector3 r { -v.x, 0.0f, v.z };
    return model->evaluateSpecular(&n.x, 0.0f, params, &r.x, &v.x, r.z);
}

// Adding both offsets gives the distance from the centre because the fit moves lobes along a
// single axis and the other offset is 0, which the caller checks.
void expectOrderedLobes(const std::vector<GaussianLobeRecord>& lobes)
{
    EXPECT_EQ(lobes[0].offsetX, 0.0f);
    EXPECT_EQ(lobes[0].offsetY, 0.0f);
    for (std::size_t i = 1; i < lobes.size(); ++i) {
        EXPECT_LE(lobes[i].width, lobes[i - 1].width) << i;
        EXPECT_GE(lobes[i].scale, 0.0f) << i;
        EXPECT_GE(lobes[i].offsetX + lobes[i].offsetY, lobes[i - 1].offsetX + lobes[i - 1].offsetY)
            << i;
    }
}

TEST(GaussianLobeFit, AnisotropicLobesFollowTheModel)
{
    const auto model = anisotropicGGX();
    const struct {
        float ax;
        float ay;
    } cases[] = { { 0.3f, 0.2f }, { 0.1f, 0.3f } };
    // The wider width is on x in the first case and on y in the second, so both offset axes are
    // exercised: offsetY has to stay 0 for 0.3, 0.2 and offsetX for 0.1, 0.3.
    for (const auto& c : cases) {
        const float params[] = { c.ax, c.ay };
        const auto info = description(true, 3, { 0.0f, 0.7f });
        std::vector<GaussianLobeRecord> lobes(6);
        const float error = fitGaussianLobesForAngles(model, &lobes[0].offsetX, params, info, true);
        // The mean error per sample is small against the lobe's peak.
        EXPECT_LT(error, 0.05f * peakValue(model, params, 0.7f)) << c.ax << " " << c.ay;
        // Records are grouped by angle: 0 to 2 belong to theta 0, 3 to 5 to theta 0.7.
        for (const std::size_t first : { 0u, 3u }) {
            const std::vector<GaussianLobeRecord> angle(
                lobes.begin() + long(first), lobes.begin() + long(first) + 3);
            expectOrderedLobes(angle);
            // Off-centre lobes lie along the wider width.
            for (const auto& lobe : angle)
                EXPECT_EQ(c.ay > c.ax ? lobe.offsetX : lobe.offsetY, 0.0f);
        }
    }
}

} // namespace
} // namespace MIRAVEL::fitting::gaussian
