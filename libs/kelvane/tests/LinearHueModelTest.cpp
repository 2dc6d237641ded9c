/*
 * Checks the conversion between Lab and the hue-linear Lab space at three levels: the sector
 * functions that map one hue angle, the model that converts whole colours, and the translation
 * chains that use the model as a step. The model is a single instance that getLinearHueModel hands
 * out and all tests in a process share. Its functions answer 0 for success and 1 for refused
 * input.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>
#include <kelvane/Core/Common/ColorTransform/LinearHueModel.h>
#include <kelvane/Core/Common/ColorTransform/LinearHueSpaces.h>

#include "CheckCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace kelvane {
namespace {

// Lightness and chroma are fixed at 50 and 20, as these tests look only at the hue.
double linearHue(double h)
{
    double L, C, out;
    hueToLinearHue(50.0, 20.0, h, &L, &C, &out);
    return out;
}

// The opposite direction to linearHue, with the same fixed lightness and chroma.
double lchHue(double h)
{
    double L, C, out;
    linearHueToHue(50.0, 20.0, h, &L, &C, &out);
    return out;
}

TEST(HueSectors, MapSectorBoundsOntoEachOther)
{
    EXPECT_NEAR(linearHue(25.0), 0.0, 1e-12);
    EXPECT_NEAR(linearHue(40.0), 30.0, 1e-3);
    EXPECT_NEAR(lchHue(0.0), 25.0, 1e-12);
    EXPECT_NEAR(lchHue(30.0), 40.0, 1e-3);
    // Angles are periodic: -30.5 + 360 = 329.5 and 720.25 - 720 = 0.25.
    EXPECT_DOUBLE_EQ(linearHue(-30.5), linearHue(329.5));
    EXPECT_DOUBLE_EQ(linearHue(720.25), linearHue(0.25));
    // The jump from 360 back to 0 lies at hue 25, so a hue just below it lands near 360 and not
    // near 0.
    EXPECT_NEAR(linearHue(24.999), 360.0, 1e-2);
    EXPECT_EQ(linearHue(std::numeric_limits<double>::quiet_NaN()), 0.0);
    double L, C, h;
    // Lightness and chroma pass through exactly; only the hue is remapped.
    EXPECT_EQ(hueToLinearHue(12.0, 34.0, 100.0, &L, &C, &h), 0);
    EXPECT_EQ(L, 12.0);
    EXPECT_EQ(C, 34.0);
}

const cLinearHueModel& model()
{
    // The instance stays with the library, so callers keep a plain reference and free nothing.
    const cLinearHueModel* instance = nullptr;
    EXPECT_EQ(getLinearHueModel(instance), 0);
    return *instance;
}

// Built in a process of its own (as ctest runs each test), the grid folds
// nowhere: no tetrahedron is inverted and every extrapolated anchor is vivid.
TEST(LinearHueModel, BuildsWithoutFailedChecks)
{
    // The capture has to exist before the model is asked for. If the model were already built in
    // this process, no checks would run here and the test would show nothing.
    test::CheckCapture capture;
    const cLinearHueModel* instance = nullptr;
    ASSERT_EQ(getLinearHueModel(instance), 0);
    EXPECT_TRUE(test::CheckCapture::reports().empty());
}

TEST(LinearHueModel, ThreadsShareOneModel)
{
    // Each thread writes its own pointer, and both are read only after the joins, so the test
    // itself adds no data race.
    const cLinearHueModel* first = nullptr;
    const cLinearHueModel* second = nullptr;
    std::thread a([&] { getLinearHueModel(first); });
    std::thread b([&] { getLinearHueModel(second); });
    a.join();
    b.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(&model(), first);
    // Every Munsell hue name of the renotation table is one page.
    EXPECT_EQ(first->numPages(), 40);
}

TEST(LinearHueModel, RoundTripsLabColours)
{
    const cLinearHueModel& m = model();
    // The fixed seed makes a failing colour come back on the next run.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> lightness(0.0, 100.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 1000; ++n) {
        // The square root spreads the points evenly over the disc of radius 150. Without it they
        // would crowd at the centre: a draw of 0.25 gives chroma 75, and a quarter of the area
        // does lie inside half the radius.
        const double c = 150.0 * std::sqrt(unit(random));
        const double h = 2.0 * M_PI * unit(random);
        const double lab[3] = { lightness(random), c * std::cos(h), c * std::sin(h) };
        double linear[3];
        ASSERT_EQ(m.fromLab(lab, linear), 0);
        double back[3];
        ASSERT_EQ(m.toLab(linear, back), 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(back[i], lab[i], 1e-6)
                << n << " " << lab[0] << " " << lab[1] << " " << lab[2];
    }
}

TEST(LinearHueModel, NeutralStaysNeutralAndBadInputIsRefused)
{
    const cLinearHueModel& m = model();
    // A neutral colour is the same in both spaces, so the input is also the expected output.
    const double grey[3] = { 37.0, 0.0, 0.0 };
    double lab[3];
    ASSERT_EQ(m.toLab(grey, lab), 0);
    EXPECT_NEAR(lab[0], 37.0, 1e-9);
    EXPECT_NEAR(lab[1], 0.0, 1e-9);
    EXPECT_NEAR(lab[2], 0.0, 1e-9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& bad : { std::array<double, 3> { nan, 0, 0 },
             std::array<double, 3> { 50, inf, 0 }, std::array<double, 3> { 50, 0, -inf } }) {
        // The -7 marks the output as untouched: a refused call must not write into it.
        double out[3] = { -7.0, -7.0, -7.0 };
        EXPECT_EQ(m.toLab(bad.data(), out), 1);
        EXPECT_EQ(m.fromLab(bad.data(), out), 1);
        EXPECT_EQ(out[0], -7.0);
    }
    // The grid's outer ring asks the page fits for chroma 200 at L* 0 and
    // 100, beyond what some fits reach: the nodes there are still numbers.
    for (double L : { 0.0, 100.0 }) {
        // Steps of 10 degrees, 36 of them for the full circle. Chroma 199 stays just inside the
        // ring at 200, so the nodes of that ring take part in the result.
        for (int k = 0; k < 36; ++k) {
            const double h = k * M_PI / 18.0;
            const double edge[3] = { L, 199.0 * std::cos(h), 199.0 * std::sin(h) };
            double value[3];
            ASSERT_EQ(m.toLab(edge, value), 0);
            EXPECT_TRUE(
                std::isfinite(value[0]) && std::isfinite(value[1]) && std::isfinite(value[2]))
                << L << " " << k;
        }
    }
    // Beyond the grid (limited first, then the nearest cell) still answers.
    const double vivid[3] = { 50.0, 250.0, -300.0 };
    double out[3];
    EXPECT_EQ(m.fromLab(vivid, out), 0);
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]));
}

TEST(LinearHueModel, ChainsReachTheHueLinearSpaces)
{
    ColorSpaceStruct lab;
    lab.setType(kSpaceLab);
    ColorSpaceStruct linearLab;
    linearLab.setType(kSpaceHueLinearLab);
    ColorSpaceStruct xyz;
    xyz.setType(kSpaceXYZ);

    ColorTranslationChain direct;
    // The source is set first; setDestination then answers whether a path was found, with 0 for
    // success.
    direct.setSource(lab);
    ASSERT_EQ(direct.setDestination(linearLab), 0);
    ASSERT_EQ(direct.stepCount(), 1);
    // Checks the class of the step, since a count of 1 alone would not tell which conversion was
    // chosen.
    EXPECT_NE(dynamic_cast<const cColorSpaceLabtoLHLab*>(&direct.step(0)), nullptr);

    ColorTranslationChain fromXyz;
    fromXyz.setSource(xyz);
    ASSERT_EQ(fromXyz.setDestination(linearLab), 0);
    // One step more than from Lab.
    ASSERT_EQ(fromXyz.stepCount(), 2);

    const double colour[3] = { 60.0, 30.0, -20.0 };
    double viaDirect[3];
    ASSERT_EQ(direct.apply(colour, viaDirect), 0);
    double expected[3];
    // The chain has to give what the model gives when it is called directly.
    ASSERT_EQ(model().fromLab(colour, expected), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(viaDirect[i], expected[i], 1e-9);

    ColorTranslationChain back;
    back.setSource(linearLab);
    ASSERT_EQ(back.setDestination(lab), 0);
    double roundTrip[3];
    // Starts from the output of the first chain, so the errors of both directions together have to
    // stay below the tolerance.
    ASSERT_EQ(back.apply(viaDirect, roundTrip), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(roundTrip[i], colour[i], 1e-6);
}

} // namespace
} // namespace kelvane
