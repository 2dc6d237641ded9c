/*
 * Checks the engine's outputs against closed formulas where they exist and against the
 * adding-doubling reference elsewhere, then its behaviour across calls. The decoder setup supplies
 * the layer, and each illumination k owns a block of 26 outputs: 13 upward fluxes at the top, then
 * 13 downward fluxes at the bottom. Upward position i is the mirror of downward channel 12 - i, so
 * light entering channel k is looked for at 13 + k and, once reflected, at 12 - k.
 */
#include "AddingDoublingReference.h"
#include "DecoderSetup.h"

#include <miravel/numerics/NumericsError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::multiflux {
namespace {

using test::addingDoublingOutputs;
using test::DecoderSetup;

constexpr int block = 26;

// Builds a fresh engine for each call, so no state passes between calls. The -1 fill makes an
// output that was never written stand out, as fluxes are not negative.
std::vector<double> computeOutputs(const DecoderSetup& setup, double a, double b, double t)
{
    const auto engine = setup.engine();
    std::vector<double> out(engine->getNumOutputs(), -1.0);
    engine->compute(a, b, t, out.data());
    return out;
}

TEST(MultiFluxEngine, DecoderSetupReports338Outputs)
{
    // 13 illuminations times 26 picked-up fluxes.
    EXPECT_EQ(DecoderSetup::make(1.5, 0.0).engine()->getNumOutputs(), 338u);
}

TEST(MultiFluxEngine, ZeroThicknessLeavesOnlyTheSurfaces)
{
    const DecoderSetup setup = DecoderSetup::make(1.5, 0.3);
    const auto out = computeOutputs(setup, 0.7, 3.0, 0.0);
    for (int k = 0; k < 13; ++k) {
        const double r = setup.channels->channels[k].reflectance;
        for (int i = 0; i < block; ++i) {
            const double value = out[block * k + i];
            // Light entering with 1 - r bounces between the two surfaces without loss. The
            // downward sum (1 - r)(1 + r^2 + r^4 + ...) is 1 / (1 + r), and one more reflection
            // gives r / (1 + r). Illuminations 8 to 12 enter totally reflected channels with
            // nothing, so their blocks are zero.
            if (k < 8 && i == 13 + k)
                EXPECT_NEAR(value, 1 / (1 + r), 1e-12) << k;
            else if (k < 8 && i == 12 - k)
                EXPECT_NEAR(value, r / (1 + r), 1e-12) << k;
            else
                EXPECT_NEAR(value, 0.0, 1e-12) << k << " " << i;
        }
    }
    // Channel 0 has r of about 0.04: 1 / 1.04 = 0.9615 and 0.04 / 1.04 = 0.0385.
    EXPECT_NEAR(out[13], 0.9615382, 1e-7);
    EXPECT_NEAR(out[12], 0.0384618, 1e-7);
}

TEST(MultiFluxEngine, PureAbsorptionMatchesTheSlabFormulas)
{
    const DecoderSetup setup = DecoderSetup::make(1.5, 0.0);
    const auto out = computeOutputs(setup, 1.0, 0.0, 0.5);
    for (int k = 0; k < 8; ++k) {
        const double r = setup.channels->channels[k].reflectance;
        // One crossing attenuates along the slanted path, thickness over cosine.
        const double e = std::exp(-0.5 / setup.channels->channels[k].muCenter);
        // A round trip multiplies the flux by r^2 e^2, and the geometric series over all round
        // trips gives this denominator. Without scattering, each channel couples only to its
        // mirror.
        const double denominator = 1 - r * r * e * e;
        EXPECT_NEAR(out[block * k + 13 + k], (1 - r) * e / denominator, 1e-12) << k;
        EXPECT_NEAR(out[block * k + 12 - k], r * e * e * (1 - r) / denominator, 1e-12) << k;
    }
    EXPECT_NEAR(out[13], 0.5823657, 1e-7);
    EXPECT_NEAR(out[12], 0.0141230, 1e-7);
    // Channel 7, the last below the critical angle, has the strongest reflection of those that
    // admit light: positions 13 + 7 = 20 and 12 - 7 = 5.
    EXPECT_NEAR(out[block * 7 + 20], 0.1261880, 1e-7);
    EXPECT_NEAR(out[block * 7 + 5], 0.0512549, 1e-7);
}

// The first three values go to compute() as absorption, scattering and thickness; the last is the
// asymmetry given to DecoderSetup::make().
struct LayerCase {
    double a, b, t, g;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameters
// of a failing case.
void PrintTo(const LayerCase& c, std::ostream* os)
{
    *os << "(a " << c.a << ", b " << c.b << ", t " << c.t << ", g " << c.g << ")";
}

class AgainstAddingDoubling : public testing::TestWithParam<LayerCase> { };

TEST_P(AgainstAddingDoubling, AllOutputsAgree)
{
    const LayerCase& c = GetParam();
    const DecoderSetup setup = DecoderSetup::make(1.5, c.g);
    const auto out = computeOutputs(setup, c.a, c.b, c.t);
    const auto reference = addingDoublingOutputs(setup, c.a, c.b, c.t);
    ASSERT_EQ(out.size(), reference.size());
    // ASSERT stops at the first mismatch, which keeps one bad layer from printing hundreds of
    // failures.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], reference[i], 1e-9) << "output " << i;

    // Without absorption every flux that enters leaves through one of the surfaces.
    if (c.a < 1e-9) {
        for (int k = 0; k < 8; ++k) {
            double leaving = 0;
            for (int m = 0; m < 13; ++m) {
                // Each flux leaves with the part its surface does not reflect; upward position m
                // uses the reflectance of its mirror 12 - m. Totally reflected channels add
                // nothing. The sum must equal the 1 - R that entered. Cases with absorption 1e-12
                // pass the condition above because their loss stays below the tolerance, while
                // 1e-8 is left out.
                leaving += (1 - setup.channels->channels[12 - m].reflectance) * out[block * k + m];
                leaving += (1 - setup.channels->channels[m].reflectance) * out[block * k + 13 + m];
            }
            EXPECT_NEAR(leaving, 1 - setup.channels->channels[k].reflectance, 1e-9) << k;
        }
    }
}

// The absorbing cases, then the same layers with nothing (or almost nothing) absorbing, where
// the transfer matrix's zero eigenvalue is defective.
INSTANTIATE_TEST_SUITE_P(Layers, AgainstAddingDoubling,
    testing::Values(LayerCase { 0.5, 2, 0.5, 0 }, LayerCase { 0.5, 2, 0.5, 0.3 },
        LayerCase { 0.05, 5, 1, 0 }, LayerCase { 0.05, 5, 1, 0.3 }, LayerCase { 0, 2, 0.5, 0 },
        LayerCase { 0, 2, 0.5, 0.3 }, LayerCase { 0, 5, 1, 0 }, LayerCase { 0, 5, 1, 0.3 },
        LayerCase { 1e-12, 2, 0.5, 0 }, LayerCase { 1e-12, 2, 0.5, 0.3 },
        LayerCase { 1e-12, 5, 1, 0 }, LayerCase { 1e-12, 5, 1, 0.3 }, LayerCase { 0, 2, 1, 0 },
        LayerCase { 0, 20, 1, 0.3 }, LayerCase { 0, 5, 3, 0 }, LayerCase { 0, 100, 0.0667, 0 },
        LayerCase { 1e-8, 5, 1, 0.3 }));

TEST(MultiFluxEngine, ThickLayersStayFiniteAndStopTransmitting)
{
    const DecoderSetup setup = DecoderSetup::make(1.5, 0.3);
    const auto engine = setup.engine();
    std::vector<double> thin(338), thick(338);
    engine->compute(1.0, 2.0, 15.0, thin.data());
    // Exponents grow with thickness, and exp overflows a double above about 709, so growing modes
    // have to be handled without evaluating them directly at this depth.
    engine->compute(1.0, 2.0, 200.0, thick.data());
    double transmittedThin = 0, transmittedThick = 0;
    for (int k = 0; k < 13; ++k)
        for (int m = 0; m < 13; ++m) {
            ASSERT_TRUE(std::isfinite(thick[block * k + m]));
            ASSERT_TRUE(std::isfinite(thick[block * k + 13 + m]));
            transmittedThin += thin[block * k + 13 + m];
            transmittedThick += thick[block * k + 13 + m];
        }
    EXPECT_LT(transmittedThick, 1e-12);
    EXPECT_LT(transmittedThick, transmittedThin);
    // Light scattered back near the top still emerges however thick the layer is. Position 12 is
    // the channel straight back from illumination 0.
    EXPECT_GT(thick[12], 0.0);
}

TEST(MultiFluxEngine, RepeatsAndSwitchesPhaseFunctions)
{
    const DecoderSetup setup = DecoderSetup::make(1.5, 0.3);
    const auto engine = setup.engine();
    std::vector<double> first(338), second(338), isotropic(338), flat(338);
    engine->compute(0.2, 4.0, 2.0, first.data());
    engine->compute(0.2, 4.0, 2.0, second.data());
    // Exact equality: a repeated call must not depend on what the previous one left behind.
    EXPECT_EQ(first, second);

    // The other parameters stay the same, so a result kept from the old phase function would show
    // up here.
    engine->setPhaseFunction(std::make_shared<IsotropicPhaseFunction>());
    engine->compute(0.2, 4.0, 2.0, isotropic.data());
    engine->setPhaseFunction(std::make_shared<LegendrePhaseFunction>([](double) { return 1.0; }));
    engine->compute(0.2, 4.0, 2.0, flat.data());
    // Equal up to the midpoint-rule error of the constant's Legendre coefficients.
    for (std::size_t i = 0; i < flat.size(); ++i)
        EXPECT_NEAR(flat[i], isotropic[i], 1e-3) << i;
    // Without this, an engine that ignored setPhaseFunction() would still pass the comparison
    // above.
    EXPECT_NE(first, isotropic);
}

TEST(MultiFluxEngine, LaterAimingDoesNotChangeABuiltEngine)
{
    DecoderSetup setup = DecoderSetup::make(1.5, 0.0);
    const auto engine = setup.engine();
    std::vector<double> before(338), after(338);
    engine->compute(0.3, 1.0, 1.0, before.data());
    auto illumination
        = std::const_pointer_cast<Illumination>(setup.setups[0].observations[0].illumination);
    // The setup still shares this illumination with the engine's input. Aiming it at 1 radian,
    // about 57.3 degrees, moves its light from band 0 to band 4, so the outputs stay equal only if
    // the engine took the fluxes when it was built.
    std::static_pointer_cast<DirectionalIllumination>(illumination)->setDirection(1.0);
    engine->compute(0.3, 1.0, 1.0, after.data());
    EXPECT_EQ(before, after);
}

// A NaN gave NaN outputs for the thickness and plausible ones (0.117) for absorption or
// scattering; each is refused before anything is written.
TEST(MultiFluxEngine, RefusesNotANumber)
{
    const auto engine = DecoderSetup::make(1.5, 0.0).engine();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b, t;
        const char* name;
    };
    // One argument is NaN at a time, so the message can be checked for the name of the argument at
    // fault.
    for (const Case& c : { Case { nan, 2.0, 1.0, "absorption" },
             Case { 0.5, nan, 1.0, "scattering" }, Case { 0.5, 2.0, nan, "thickness" } }) {
        std::vector<double> out(engine->getNumOutputs(), -1.0);
        try {
            engine->compute(c.a, c.b, c.t, out.data());
            ADD_FAILURE() << c.name << " NaN accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.name));
            EXPECT_NE(dynamic_cast<const numerics::NumericsError*>(&error), nullptr);
        }
        // The buffer must still hold its fill value, which shows that validation comes before any
        // output.
        EXPECT_EQ(out, std::vector<double>(out.size(), -1.0)) << c.name;
    }
}

TEST(MultiFluxEngine, ReportsHowTheDecompositionEnded)
{
    const auto engine = DecoderSetup::make(1.5, 0.0).engine();
    // The status can be queried before the first compute() and then says that nothing has run.
    EXPECT_EQ(engine->lastComputation().status, ComputationStatus::NotRun);
    std::vector<double> out(engine->getNumOutputs());
    engine->compute(0.5, 2.0, 1.0, out.data());
    EXPECT_EQ(engine->lastComputation().status, ComputationStatus::Success)
        << engine->lastComputation().message;
    engine->compute(0.5, 2.0, 0.0, out.data());
    EXPECT_EQ(engine->lastComputation().status, ComputationStatus::Success);
    // Thickness 0 counts as a success, and the message tells it apart from a real decomposition.
    EXPECT_EQ(engine->lastComputation().message, "no medium: thickness 0");
}

} // namespace
} // namespace MIRAVEL::multiflux
