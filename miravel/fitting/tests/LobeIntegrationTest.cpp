/*
 * Checks that the ring quadrature covers the hemisphere, then the kernels that sum a GGX lobe over
 * its samples. A kernel call takes the options, the ring step in radians, the view, F0 and the two
 * widths. Several tests compare kernels with each other at the same step, so both sides share
 * their samples and tight tolerances hold even on coarse rings; others use reference values or
 * limiting cases such as zero width.
 */
#include <miravel/fitting/LobeIntegration.h>
#include <miravel/fitting/RingQuadrature.h>

#include "LobeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The ring quadrature and the GGX lobe integration kernels.

namespace MIRAVEL::fitting {
namespace {

using test::degree;
using test::viewAt;

TEST(RingQuadrature, SizesAndWeights)
{
    const struct {
        double step;
        int samples;
        int horizon;
    } cases[] = { { 1.0, 20969, 360 }, { 2.0, 6369, 180 }, { 5.0, 889, 72 } };
    for (const auto& c : cases) {
        const RingQuadrature quadrature(c.step * degree);
        int count = 0;
        double sum = 0.0;
        quadrature.forEachSample([&](const double*, double w) {
            ++count;
            sum += w;
        });
        EXPECT_EQ(count, c.samples) << c.step;
        // The weights are solid angles, so their sum is the hemisphere's 2 pi at each step size.
        EXPECT_NEAR(sum, 2.0 * test::pi, 1e-9) << c.step;
        // Index rings is the ring at the horizon, which has 360 / step samples, e.g. 360 / 5 = 72.
        EXPECT_EQ(quadrature.samples(quadrature.rings), c.horizon) << c.step;
    }
    // Ring 0 is the pole, a cap of half a step: 2 pi (1 - cos 0.5 degrees) = 2.39244e-4.
    EXPECT_NEAR(RingQuadrature(degree).weight(0), 2.39244e-4, 1e-8);
}

// The four combinations of the first two flags. Initialisation is by position, so reordering the
// fields of LobeOptions would silently change what the loops cover.
const LobeOptions memberOptions[] = {
    { false, false, false, false },
    { false, true, false, false },
    { true, false, false, false },
    { true, true, false, false },
};

// F0 scale + bias is the plain albedo: Schlick is linear in F0.
TEST(LobeIntegration, ScaleAndBiasSplitThePlainAlbedo)
{
    const auto v = viewAt(40.0);
    for (const LobeOptions& options : memberOptions)
        for (const LobeWidths widths : { LobeWidths { 0.3f, 0.3f }, LobeWidths { 0.15f, 0.5f } }) {
            // The isotropic form has a single width, so the pair 0.15, 0.5 is left to the
            // anisotropic form.
            if (!options.anisotropicForm && widths.alphaX != widths.alphaY)
                continue;
            for (const float f0 : { 0.0f, 0.04f, 0.5f, 1.0f }) {
                const double step = 2.0 * degree;
                // Schlick's F0 + (1 - F0) p equals F0 (1 - p) + p with p = (1 - cos)^5: scale sums
                // the first bracket and bias the rest. At F0 = 0 the bias alone must equal the
                // albedo.
                const float scale = integrateLobeScale(options, step, v.data(), f0, widths, 1.0f);
                const float bias = integrateLobeBias(options, step, v.data(), f0, widths, 1.0f);
                EXPECT_NEAR(f0 * scale + bias,
                    integrateLobeAlbedo(options, step, v.data(), f0, widths), 1e-5f)
                    << options.anisotropicForm << options.heightCorrelated << " F0 " << f0;
            }
        }
}

// With F = 1 the albedo kernel is the directional albedo of the lobe: the
// published values at 60 degrees for alpha 0.3.
TEST(LobeIntegration, AlbedoMatchesThePublishedValues)
{
    const auto v = viewAt(60.0);
    const LobeOptions separable {};
    LobeOptions heightCorrelated;
    heightCorrelated.heightCorrelated = true;
    const double step = degree;
    EXPECT_NEAR(integrateLobeAlbedo(separable, step, v.data(), 1.0f, { 0.3f, 0.3f }), 0.8181,
        0.005 * 0.8181);
    EXPECT_NEAR(integrateLobeAlbedo(heightCorrelated, step, v.data(), 1.0f, { 0.3f, 0.3f }), 0.8217,
        0.005 * 0.8217);
    // The one-width anisotropic form gives the isotropic values.
    LobeOptions anisotropic;
    anisotropic.anisotropicForm = true;
    EXPECT_NEAR(integrateLobeAlbedo(anisotropic, step, v.data(), 0.3f, { 0.3f, 0.3f }),
        integrateLobeAlbedo(separable, step, v.data(), 0.3f, { 0.3f, 0.3f }), 1e-5f);
    // At F0 = 1 normalised and plain agree.
    LobeOptions normalized;
    normalized.normalizedFresnel = true;
    EXPECT_NEAR(integrateLobeAlbedo(normalized, step, v.data(), 1.0f, { 0.3f, 0.3f }),
        integrateLobeAlbedo(separable, step, v.data(), 1.0f, { 0.3f, 0.3f }), 1e-7f);
}

// alpha = 0 and F0 = 0 would divide by 0: the kernels give finite values,
// 0 where the lobe has nothing to integrate.
TEST(LobeIntegration, DegenerateLobesStayFinite)
{
    const auto v = viewAt(30.0);
    // Taken by value because the loop sets normalizedFresnel on its copy; the shared table is
    // const.
    for (LobeOptions options : memberOptions)
        for (const bool normalized : { false, true }) {
            options.normalizedFresnel = normalized;
            for (const LobeWidths widths : { LobeWidths { 0.0f, 0.0f }, LobeWidths { 0.2f, 0.2f } })
                for (const float f0 : { 0.0f, 0.5f }) {
                    const double step = 5.0 * degree;
                    // The grazing kernel gets a view at 85 degrees since it returns 0 up to 75,
                    // which would make its check trivial.
                    const float values[] = {
                        integrateLobeAlbedo(options, step, v.data(), f0, widths),
                        integrateGrazingLobeAlbedo(options, step, viewAt(85.0).data(), f0, widths),
                        integrateLobeScale(options, step, v.data(), f0, widths, 1.0f),
                        integrateLobeBias(options, step, v.data(), f0, widths, 1.0f),
                    };
                    for (const float value : values)
                        EXPECT_TRUE(std::isfinite(value)) << widths.alphaX << " F0 " << f0;
                    // Just the grazing value has to be 0. The 30 degree view lies on a ring (6 *
                    // 5), where the mirror sample can give the plain albedo a non-zero value.
                    if (widths.alphaX == 0.0f) {
                        EXPECT_EQ(values[1], 0.0f);
                    }
                }
        }
}

// A mirror lobe reflects only where a sample's half vector is the normal;
// a view whose mirror direction misses every ring sees nothing.
TEST(LobeIntegration, MirrorLobeBetweenTheRings)
{
    const LobeOptions options {};
    const double step = 5.0 * degree;
    // 32 degrees falls between the rings at 30 and 35, so no sample is the mirror direction.
    EXPECT_EQ(integrateLobeAlbedo(options, step, viewAt(32.0).data(), 0.5f, { 0.0f, 0.0f }), 0.0f);
    // On a ring the mirror sample carries the whole albedo: F itself.
    const float f = integrateLobeAlbedo(options, step, viewAt(30.0).data(), 0.5f, { 0.0f, 0.0f });
    // The half vector is the normal, so Schlick's angle is the view's 30 degrees: 0.5 + 0.5 *
    // 0.134^5 is about 0.50002.
    EXPECT_NEAR(f, 0.5f + 0.5f * std::pow(1.0f - std::cos(float(30.0 * degree)), 5.0f), 1e-6f);
}

TEST(LobeIntegration, GrazingRampStartsAtSeventyFiveDegrees)
{
    const LobeOptions options {};
    const double step = 2.0 * degree;
    // 75 itself is included: the ramp is still exactly 0 at its start.
    for (const double degrees : { 0.0, 60.0, 75.0 })
        EXPECT_EQ(
            integrateGrazingLobeAlbedo(options, step, viewAt(degrees).data(), 1.0f, { 0.4f, 0.4f }),
            0.0f)
            << degrees;
    const float at85
        = integrateGrazingLobeAlbedo(options, step, viewAt(85.0).data(), 1.0f, { 0.4f, 0.4f });
    const float at89
        = integrateGrazingLobeAlbedo(options, step, viewAt(89.0).data(), 1.0f, { 0.4f, 0.4f });
    EXPECT_GT(at85, 0.0f);
    EXPECT_GT(at89, at85);
}

TEST(LobeIntegration, MultipleScatteringAddsToTheBiasOnly)
{
    LobeOptions options;
    options.multipleScattering = true;
    const auto v = viewAt(30.0);
    const double step = 2.0 * degree;
    LobeOptions single;
    // Exact equality holds because the flag leaves the scale's sum untouched; the two option sets
    // differ in nothing else.
    EXPECT_EQ(integrateLobeScale(options, step, v.data(), 0.5f, { 0.6f, 0.6f }, 1.0f),
        integrateLobeScale(single, step, v.data(), 0.5f, { 0.6f, 0.6f }, 1.0f));
    EXPECT_GT(integrateLobeBias(options, step, v.data(), 0.5f, { 0.6f, 0.6f }, 1.0f),
        integrateLobeBias(single, step, v.data(), 0.5f, { 0.6f, 0.6f }, 1.0f));
    // A third argument of 0 makes the term vanish exactly although the other factors are non-zero.
    EXPECT_EQ(kullaContyMultipleScattering(0.5, 0.5, 0.0, 0.5, 1.0), 0.0);
}

} // namespace
} // namespace MIRAVEL::fitting
