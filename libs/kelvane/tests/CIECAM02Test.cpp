/*
 * Checks the CIECAM02 steps and the older CIECAM97s step against published figures and against
 * each other. Most tests build a step from a set of viewing conditions, send XYZ through the
 * fromXYZ helper and compare the correlates, or return them through toXYZ and compare with the
 * sample. The conditions are either those of the worked example or a default descriptor.
 * Tolerances differ because some comparisons are limited by rounded published digits or matrices,
 * and others only by floating point.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/ColorTransform/CIECAM02.h>
#include <kelvane/Core/Common/ColorTransform/CIECAM97s.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace kelvane {
namespace {

using Triple = std::array<double, 3>;

/// The viewing conditions of the worked example of CIE 159:2004.
ColorSpaceStruct cie159Conditions()
{
    ColorSpaceStruct descriptor;
    descriptor.setType(kSpaceCIECAM02JCh);
    // XYZ is on a scale where 1 stands for 100, whereas m_yb is a percentage. The white's Y is
    // 0.90, not 1, so the background ratio of the model is 18 / 90 = 0.2.
    descriptor.m_whitePoint[0] = 0.9888;
    descriptor.m_whitePoint[1] = 0.90;
    descriptor.m_whitePoint[2] = 0.3203;
    descriptor.m_la = 200.0;
    descriptor.m_yb = 18.0;
    descriptor.m_c = 0.69;
    descriptor.m_nc = 1.0;
    descriptor.m_f = 1.0;
    descriptor.m_emissive = false;
    return descriptor;
}

const Triple cie159Sample = { 0.1931, 0.2393, 0.1014 };

// Returns the result by value so that calls can be nested inside an expectation.
Triple fromXYZ(const cColorSpace& space, const Triple& xyz)
{
    Triple out {};
    space.fromXYZ(xyz.data(), out.data());
    return out;
}

Triple toXYZ(const cColorSpace& space, const Triple& values)
{
    Triple out {};
    space.toXYZ(values.data(), out.data());
    return out;
}

TEST(CIECAM02, ReproducesTheCie159WorkedExample)
{
    const cColorSpaceCIECAM02_JCh jch(cie159Conditions());
    // The expected correlates have four decimals, hence the tolerance of 1e-3.
    const Triple correlates = fromXYZ(jch, cie159Sample);
    EXPECT_NEAR(correlates[0], 48.0314, 1e-3);
    EXPECT_NEAR(correlates[1], 38.7789, 1e-3);
    EXPECT_NEAR(correlates[2], 191.0452, 1e-3);

    // The inverse starts from the published figures and not from the result above, so an error
    // shared by both directions cannot cancel out.
    const Triple published = { 48.0314, 38.7789, 191.0452 };
    const Triple back = toXYZ(jch, published);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], cie159Sample[i], 1e-6) << i;
}

TEST(CIECAM02, EveryCorrelateStepReturnsTheSample)
{
    using Make = std::function<std::unique_ptr<cColorSpace>(const ColorSpaceStruct&)>;
    // Holds a factory and not a finished step, because each step is built anew for both sets of
    // viewing conditions.
    struct Case {
        const char* name;
        Make make;
    };
    const Case cases[] = {
        { "JCh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_JCh>(d); } },
        { "JMh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_JMh>(d); } },
        { "Jsh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_Jsh>(d); } },
        { "QCh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_QCh>(d); } },
        { "QMh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_QMh>(d); } },
        { "Qsh", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_Qsh>(d); } },
        { "JChab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_JChab>(d); } },
        { "JMhab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_JMhab>(d); } },
        { "Jshab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_Jshab>(d); } },
        { "QChab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_QChab>(d); } },
        { "QMhab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_QMhab>(d); } },
        { "Qshab", [](auto& d) { return std::make_unique<cColorSpaceCIECAM02_Qshab>(d); } },
        { "gamma 1.4",
            [](const ColorSpaceStruct& d) {
                // The conditions arrive as const and the step takes its gamma at construction, so
                // the exponent is set on a copy first.
                ColorSpaceStruct withGamma(d);
                withGamma.m_gamma = 1.4;
                return std::make_unique<cColorSpaceCIECAM02_JChab_BrightessModify_Gamma>(withGamma);
            } },
    };
    const Triple colours[] = { cie159Sample, { 0.05, 0.03, 0.2 }, { 0.7, 0.6, 0.1 } };
    for (const Case& c : cases) {
        // 13 steps, 2 sets of conditions and 3 colours make 78 round trips.
        for (const ColorSpaceStruct& conditions : { cie159Conditions(), ColorSpaceStruct() }) {
            const auto step = c.make(conditions);
            for (const Triple& xyz : colours) {
                const Triple values = fromXYZ(*step, xyz);
                // Kept for comparison after toXYZ, to show that the step did not write to its
                // input.
                const Triple input = values;
                const Triple back = toXYZ(*step, values);
                EXPECT_EQ(values, input) << c.name << ": the input array is read only";
                // The model's matrices are published to six digits.
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(back[i], xyz[i], 5e-6) << c.name << " component " << i;
            }
        }
    }
}

TEST(CIECAM02, TheWhiteHasFullLightnessAndNoChroma)
{
    const ColorSpaceStruct defaults;
    const cColorSpaceCIECAM02_Jsh jsh(defaults);
    const Triple white = fromXYZ(jsh, { 0.96422, 1.0, 0.82521 });
    // The second value is saturation, 100 times the square root of M / Q. The root enlarges a
    // small remainder: a ratio of only 0.0025 already gives 5. That is why the bound is ten times
    // wider than the one for C below.
    EXPECT_NEAR(white[0], 100.0, 1e-9);
    // Adaptation is not quite complete at LA 300 (D = 0.993).
    EXPECT_NEAR(white[1], 0.0, 5.0);
    // The temporary array lives until the end of the full expression, so the pointer stays valid
    // during the call.
    const Cam02Correlates correlates
        = jsh.forwardModel(std::array { 0.96422, 1.0, 0.82521 }.data());
    EXPECT_NEAR(correlates.C, 0.0, 0.5);
    // Brightness computed by the model must match the direct conversion from lightness 100.
    EXPECT_NEAR(correlates.Q, jsh.brightnessOf(100.0), 1e-9);
}

TEST(CIECAM02, NegativeInputCountsAsZero)
{
    const cColorSpaceCIECAM02_JCh jch(cie159Conditions());
    // The comparison is exact, because both inputs must be identical by the time the model's
    // arithmetic starts.
    EXPECT_EQ(fromXYZ(jch, { -0.1, 0.2, 0.1 }), fromXYZ(jch, { 0.0, 0.2, 0.1 }));
}

TEST(CIECAM02, BrightnessFactorComesFromTheTableAtLa)
{
    const ColorSpaceStruct defaults; // LA 300
    const cColorSpaceCIECAM02_JChab_BrightessModify bright(defaults);
    EXPECT_NEAR(bright.getBrightnessFactor(), 0.6999846, 1e-7);
    // Linear interpolation from 0.7 at LA 80 to 0 at LA 1e7. At LA 300 the drop is 0.7 x 220 /
    // 9999920, about 0.0000154, which leaves 0.6999846.
    EXPECT_DOUBLE_EQ(bright.getBrightnessFactor(), 0.7 - 0.7 * (300.0 - 80.0) / (1e7 - 80.0));

    // Mid-grey lightness is stored raised under a bright surround.
    const Triple grey = { 0.96422 * 0.2, 0.2, 0.82521 * 0.2 };
    const cColorSpaceCIECAM02_JChab plain(defaults);
    // The margin of 1 makes sure the rise is a real effect and not rounding.
    EXPECT_GT(fromXYZ(bright, grey)[0], fromXYZ(plain, grey)[0] + 1.0);

    ColorSpaceStruct dim;
    // At LA 15 the factor is 1, and the step must then agree with the plain rectangular one.
    dim.m_la = 15.0;
    const cColorSpaceCIECAM02_JChab_BrightessModify unchanged(dim);
    EXPECT_EQ(unchanged.getBrightnessFactor(), 1.0);
    const Triple same = fromXYZ(unchanged, grey);
    EXPECT_NEAR(same[0], fromXYZ(cColorSpaceCIECAM02_JChab(dim), grey)[0], 1e-9);
}

TEST(CIECAM02, BrightnessTablesOfOneEntryOrMoreThanEight)
{
    ColorSpaceStruct single;
    single.m_brightnessCount = 1;
    // Interpolation needs two entries, so the constructor has to stop at this check; the text
    // compared is the failed condition itself.
    EXPECT_EQ(test::failedCheckOf([&] { cColorSpaceCIECAM02_JChab_BrightessModify step(single); }),
        "n >1");

    ColorSpaceStruct wide;
    wide.m_brightnessCount = 12; // the arrays hold 8: the rest must not be read
    // Both entries lie far above LA 300, so the factor must stay the one found with the default
    // table.
    wide.m_brightnessLa[6] = 2e7;
    wide.m_brightnessLa[7] = 3e7;
    const cColorSpaceCIECAM02_JChab_BrightessModify step(wide);
    EXPECT_NEAR(step.getBrightnessFactor(), 0.6999846, 1e-7);
}

// The conditions leave m_gamma at its default, and all three components must then equal those of
// the step without gamma.
TEST(CIECAM02, GammaOneMatchesTheRectangularJChStep)
{
    const ColorSpaceStruct conditions = cie159Conditions();
    const cColorSpaceCIECAM02_JChab_BrightessModify_Gamma gamma(conditions);
    const cColorSpaceCIECAM02_JChab jchab(conditions);
    const Triple a = fromXYZ(gamma, cie159Sample);
    const Triple b = fromXYZ(jchab, cie159Sample);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST(CIECAM02, QAndJStepsAgree)
{
    const ColorSpaceStruct conditions = cie159Conditions();
    const cColorSpaceCIECAM02_QCh qch(conditions);
    const cColorSpaceCIECAM02_JCh jch(conditions);
    const Triple q = fromXYZ(qch, cie159Sample);
    // Reaches J the long way, from Q back to XYZ and forward again. lightnessOf converts the same
    // Q directly, so this ties the two families of steps together.
    const Triple j = fromXYZ(jch, toXYZ(qch, q));
    EXPECT_NEAR(j[0], qch.lightnessOf(q[0]), 1e-4);
    EXPECT_NEAR(j[0], 48.0314, 1e-3);
}

TEST(CIECAM97s, TheWhiteHasFullLightnessAndSamplesComeBackClose)
{
    const ColorSpaceStruct defaults;
    const cColorSpaceCIECAM97s cam97(defaults);
    const Triple white = fromXYZ(cam97, { 0.96422, 1.0, 0.82521 });
    EXPECT_NEAR(white[0], 100.0, 1e-9);
    EXPECT_NEAR(white[1], 0.0, 0.5);

    // The published inverse is approximate: close, not exact.
    for (const Triple& xyz :
        { cie159Sample, Triple { 0.3, 0.25, 0.1 }, Triple { 0.05, 0.2, 0.01 } }) {
        const Triple back = toXYZ(cam97, fromXYZ(cam97, xyz));
        // The tolerance is relative, 0.3 percent of each component: for the Z of 0.01 that is
        // 3e-5.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], xyz[i], 3e-3 * xyz[i]) << i;
    }
}

TEST(CIECAM97s, ANegativeConeResponseAdaptsToOne)
{
    // This violet has a negative long-wave response; the step takes its
    // post-adaptation value as 1, so the result is finite but the
    // approximate inverse no longer returns the input.
    const cColorSpaceCIECAM97s cam97(ColorSpaceStruct {});
    const Triple violet = { 0.1, 0.02, 0.9 };
    const Triple values = fromXYZ(cam97, violet);
    // isfinite rejects NaN as well as infinity, either of which a fractional power of a negative
    // response could produce.
    for (const double v : values)
        EXPECT_TRUE(std::isfinite(v));
    // Pins the inexact return: X has to be off by more than 0.01, a tenth of its value of 0.1.
    // Handling negative responses differently would show up here.
    EXPECT_GT(std::fabs(toXYZ(cam97, values)[0] - violet[0]), 0.01);
}

} // namespace
} // namespace kelvane
