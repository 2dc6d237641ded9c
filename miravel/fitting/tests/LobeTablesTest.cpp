/*
 * Checks compact records that replace lobe integrals over a range of widths, without storing a
 * table of samples. Most tests build a record for one view and then compare it with the
 * integration kernel run directly, or with a second record that must agree with it. Such a
 * comparison holds only if the kernel gets the same view, F0, options and angular step as the
 * builder, which is why the step comes from lobeTableStep of the same range. The remaining tests
 * fill records by hand, so the expected values can be worked out on paper.
 */
#include <miravel/fitting/LobeIntegration.h>
#include <miravel/fitting/LobeTables.h>
#include <miravel/fitting/RingQuadrature.h>

#include "LobeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The quadratic lobe records: their fit, evaluation, anisotropic fractions
// and lookups, and the entries built from the integration kernels.

namespace MIRAVEL::fitting {
namespace {

using test::degree;
using test::viewAt;

// The step grows with the lower width and is in radians, hence the factor `degree`. The ring count
// is not simply 90 divided by the step: 2 degrees would give 45 and 10 degrees 9, but 54 and 18
// are expected. Each expected count is a multiple of 18.
TEST(LobeTables, StepFollowsTheLowerWidth)
{
    const struct {
        float lo;
        double stepDegrees;
        int rings;
    } cases[] = { { 0.05f, 1.0, 90 }, { 0.15f, 1.0, 90 }, { 0.3f, 2.0, 54 }, { 0.75f, 5.0, 18 },
        { 1.5f, 10.0, 18 } };
    for (const auto& c : cases) {
        const double step = lobeTableStep({ c.lo, c.lo + 0.1f });
        EXPECT_NEAR(step, c.stepDegrees * degree, 1e-6) << c.lo;
        EXPECT_EQ(RingQuadrature(step).rings, c.rings) << c.lo;
    }
}

TEST(LobeTables, QuadraticRecordStaysBetweenItsEnds)
{
    const LobeWidthRange range { 0.2f, 0.6f };
    // valueMid 0.8 lies between the ends; valueMid 1.5 does not.
    const QuadraticLobeRecord inside { 1.0f, 0.5f, -4.0f * (0.8f - 0.75f) };
    // The curvature is −4 times the distance of the middle value from the mean of the ends, here
    // 0.75. Evaluation subtracts curvature · t(1 − t), which is a quarter of it at t = 0.5: −0.2
    // gives 0.75 + 0.05 = 0.8, while −3 gives 1.5, which must be cut to the larger end, 1.0.
    const QuadraticLobeRecord outside { 1.0f, 0.5f, -4.0f * (1.5f - 0.75f) };
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(inside, 0.2f, range), 1.0f);
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(inside, 0.6f, range), 0.5f);
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(inside, 0.4f, range), 0.8f);
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(outside, 0.4f, range), 1.0f);
    // All five widths lie outside 0.2 to 0.6. Without a limit, width 2.0 would sit at t = 4.5,
    // where the straight line alone already gives −1.25.
    for (const float alpha : { -1.0f, 0.0f, 0.1f, 0.7f, 2.0f }) {
        const float v = evaluateQuadraticRecord(inside, alpha, range);
        EXPECT_GE(v, 0.5f) << alpha;
        EXPECT_LE(v, 1.0f) << alpha;
    }
}

// With equal ends, the position within the range would be 0 / 0. The exact comparisons also fail
// on NaN, so they show that the evaluation avoids this division, even for widths off the single
// point.
TEST(LobeTables, EmptyRangeGivesItsEndValue)
{
    const auto v = viewAt(30.0);
    IsotropicAlbedoEntry entry;
    buildIsotropicAlbedoEntry(entry, v.data(), 0.04f, { 0.3f, 0.3f }, true, false);
    EXPECT_EQ(entry.albedo.valueLo, entry.albedo.valueHi);
    EXPECT_EQ(entry.albedo.curvature, 0.0f);
    for (const float alpha : { 0.0f, 0.3f, 0.9f })
        EXPECT_EQ(
            evaluateQuadraticRecord(entry.albedo, alpha, { 0.3f, 0.3f }), entry.albedo.valueLo);
}

TEST(LobeTables, IsotropicEntryMatchesTheKernelAtItsEndsAndNearItsMiddle)
{
    const auto v = viewAt(50.0);
    const LobeWidthRange range { 0.2f, 0.4f };
    IsotropicAlbedoEntry entry;
    buildIsotropicAlbedoEntry(entry, v.data(), 0.5f, range, true, true);
    LobeOptions options;
    options.normalizedFresnel = true;
    // The builder takes no step, so the kernel has to derive it from the same range; another step
    // would shift the integrals by more than the float comparison at the ends allows.
    const double step = lobeTableStep(range);
    const auto kernel = [&](float alpha) {
        return integrateLobeAlbedo(options, step, v.data(), 0.5f, { alpha, alpha });
    };
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(entry.albedo, 0.2f, range), kernel(0.2f));
    EXPECT_FLOAT_EQ(evaluateQuadraticRecord(entry.albedo, 0.4f, range), kernel(0.4f));
    // The albedo is smooth in the width: the quadratic holds between the nodes.
    EXPECT_NEAR(evaluateQuadraticRecord(entry.albedo, 0.25f, range), kernel(0.25f), 2e-3);
    EXPECT_NEAR(evaluateQuadraticRecord(entry.albedo, 0.35f, range), kernel(0.35f), 2e-3);
}

// The first case meets every condition and each later one breaks a single condition: the view
// angle (75 and 40 degrees), the upper width or separability. The angle limit therefore lies
// between 75 and 80 degrees.
TEST(LobeTables, GrazingRecordOnlyForSeparableWideLobesAtGrazingViews)
{
    const struct {
        double viewDegrees;
        float hi;
        bool separable;
        bool expected;
    } cases[] = { { 80.0, 0.3f, true, true }, { 75.0, 0.3f, true, false },
        { 80.0, 0.1f, true, false }, { 80.0, 0.3f, false, false }, { 40.0, 0.3f, true, false } };
    for (const auto& c : cases) {
        const auto v = viewAt(c.viewDegrees);
        IsotropicAlbedoEntry entry;
        buildIsotropicAlbedoEntry(entry, v.data(), 1.0f, { 0.05f, c.hi }, c.separable, false);
        EXPECT_EQ(entry.hasGrazing, c.expected) << c.viewDegrees << " " << c.hi;
        if (c.expected) {
            EXPECT_GT(entry.grazing.valueHi, 0.0f);
        } else {
            EXPECT_EQ(entry.grazing.valueLo, 0.0f);
            EXPECT_EQ(entry.grazing.valueHi, 0.0f);
            EXPECT_EQ(entry.grazing.curvature, 0.0f);
        }
    }
}

// Schlick is linear in F0: the scale and bias records add up to the plain
// albedo record, node by node.
TEST(LobeTables, ScaleAndBiasEntryAddsUpToThePlainAlbedo)
{
    const auto v = viewAt(35.0);
    const LobeWidthRange range { 0.1f, 0.5f };
    for (const bool separable : { true, false }) {
        IsotropicScaleBiasEntry scaleBias;
        // Built once with F0 0.04, yet used below for 0.5 and 1.0 as well: the two records must
        // not depend on the F0 handed in here.
        buildIsotropicScaleBiasEntry(scaleBias, v.data(), 0.04f, range, separable, false, 1.0f);
        for (const float f0 : { 0.04f, 0.5f, 1.0f }) {
            IsotropicAlbedoEntry albedo;
            buildIsotropicAlbedoEntry(albedo, v.data(), f0, range, separable, false);
            const auto& s = scaleBias.scale;
            const auto& b = scaleBias.bias;
            const auto& a = albedo.albedo;
            EXPECT_NEAR(f0 * s.valueLo + b.valueLo, a.valueLo, 1e-5) << separable << f0;
            EXPECT_NEAR(f0 * s.valueHi + b.valueHi, a.valueHi, 1e-5) << separable << f0;
            // The curvature multiplies an error of the middle value by four, so its tolerance is
            // four times that of the ends.
            EXPECT_NEAR(f0 * s.curvature + b.curvature, a.curvature, 4e-5) << separable << f0;
        }
    }
}

TEST(LobeTables, AnisotropicFractionsPlaceTheTwoWidthValue)
{
    const auto v = viewAt(45.0);
    const LobeWidthRange range { 0.1f, 0.5f };
    const double step = lobeTableStep(range);
    LobeOptions options;
    options.anisotropicForm = true;
    // The view lies in the x-z plane, so the x width acts along its tilt and swapping the widths
    // changes the integral.
    const auto kernel = [&](float x, float y) {
        return integrateLobeAlbedo(options, step, v.data(), 1.0f, { x, y });
    };
    // The albedo falls with the width, so d < e needs the wider width as a.
    const float a = 0.5f, b = 0.1f;
    AnisotropicLobeRecord record;
    buildAnisotropicAlbedoRecord(record, step, v.data(), 1.0f, range, a, b, true, false);
    const float d = record.valueHi;
    const float e = record.valueLo;
    // The fractions divide by e − d, so the order must hold before they mean anything. Fraction 0
    // stands for the wider width's value d and 1 for the narrower one's e: with d = 0.2 and e =
    // 0.6, a value of 0.3 has the fraction 0.25.
    ASSERT_LT(d, e);
    EXPECT_NEAR(d + record.fractionAB * (e - d), kernel(a, b), 1e-6);
    EXPECT_NEAR(d + record.fractionBA * (e - d), kernel(b, a), 1e-6);
    EXPECT_NE(record.fractionAB, record.fractionBA);

    // With the narrower width as a the values are in the wrong order.
    AnisotropicLobeRecord reversed;
    buildAnisotropicAlbedoRecord(reversed, step, v.data(), 1.0f, range, b, a, true, false);
    // Both fractions then fall back to one half, the midpoint of the end values.
    EXPECT_EQ(reversed.fractionAB, 0.5f);
    EXPECT_EQ(reversed.fractionBA, 0.5f);
}

TEST(LobeTables, AnisotropicLookup)
{
    const LobeWidthRange range { 0.0f, 1.0f };
    AnisotropicLobeRecord record;
    record.valueLo = 1.0f;
    record.valueHi = 0.0f;
    record.fractionAB = 0.25f;
    record.fractionBA = 0.75f;
    // The value at width w is 1 − w here, so 0.8 and 0.4. fractionAB belongs to the order with the
    // wider width first; as the narrower comes first, the first result uses fractionBA: 0.4 + 0.75
    // · 0.4 = 0.7, and the second 0.4 + 0.25 · 0.4 = 0.5.
    const auto [ab, ba] = lookupAnisotropicRecord(record, 0.2f, 0.6f, range);
    EXPECT_FLOAT_EQ(ab, 0.75f * 0.8f + 0.25f * 0.4f);
    EXPECT_FLOAT_EQ(ba, 0.25f * 0.8f + 0.75f * 0.4f);
    const auto [swappedAb, swappedBa] = lookupAnisotropicRecord(record, 0.6f, 0.2f, range);
    EXPECT_FLOAT_EQ(swappedAb, ba);
    EXPECT_FLOAT_EQ(swappedBa, ab);
    // A width at the float epsilon counts as no width: both orientations
    // take the smaller width's value.
    const auto [thinAb, thinBa] = lookupAnisotropicRecord(record, 1.1920929e-7f, 0.6f, range);
    EXPECT_FLOAT_EQ(thinAb, thinBa);
}

TEST(LobeTables, AnisotropicScaleAndBiasRecordsFitTheirKernels)
{
    const auto v = viewAt(60.0);
    const LobeWidthRange range { 0.2f, 0.6f };
    const double step = lobeTableStep(range);
    AnisotropicLobeRecord scale;
    AnisotropicLobeRecord bias;
    buildAnisotropicScaleRecord(scale, step, v.data(), 0.04f, range, 0.6f, 0.2f, 1.0f, true, true);
    buildAnisotropicBiasRecord(bias, step, v.data(), 0.04f, range, 0.6f, 0.2f, 1.0f, true, true);
    LobeOptions options;
    // Needed even for the equal widths below, since the end values have to come from the same form
    // of the kernel as the two-width values placed between them.
    options.anisotropicForm = true;
    options.multipleScattering = true;
    EXPECT_FLOAT_EQ(
        scale.valueLo, integrateLobeScale(options, step, v.data(), 0.04f, { 0.2f, 0.2f }, 1.0f));
    EXPECT_FLOAT_EQ(
        bias.valueHi, integrateLobeBias(options, step, v.data(), 0.04f, { 0.6f, 0.6f }, 1.0f));
    // A fraction within 0 and 1 keeps the two-width value between the record's end values; NaN
    // would fail both comparisons.
    for (const float f : { scale.fractionAB, scale.fractionBA, bias.fractionAB, bias.fractionBA }) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

} // namespace
} // namespace MIRAVEL::fitting
