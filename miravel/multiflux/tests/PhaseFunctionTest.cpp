/*
 * Checks the Legendre fit against known series and the channel couplings against their formula.
 * The fit integrates with a 100-interval midpoint rule, so the comparisons with analytic values
 * carry tolerances for its error, while normalisation and diagonal couplings are compared exactly.
 */
#include "DecoderSetup.h"

#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/PhaseFunction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace MIRAVEL::multiflux {
namespace {

TEST(LegendrePhaseFunction, HenyeyGreensteinCoefficients)
{
    const auto phase = test::henyeyGreenstein(0.5);
    const auto& legendre = dynamic_cast<const LegendrePhaseFunction&>(*phase);
    // These are the fitted values, slightly below the analytic ones: degree 5 gives 0.33263 where
    // 11 * 0.5^5 = 0.34375.
    const double expected[] = { 1, 1.4994, 1.2481, 0.87114, 0.55533, 0.33263 };
    ASSERT_EQ(legendre.coefficients.size(), 6);
    EXPECT_EQ(legendre.coefficients[0], 1.0);
    for (int l = 0; l < 6; ++l) {
        EXPECT_NEAR(legendre.coefficients[l], expected[l], 1e-4 * std::max(1.0, expected[l])) << l;
        // The analytic expansion (2l + 1) g^l, up to the midpoint rule's error.
        EXPECT_NEAR(legendre.coefficients[l], (2 * l + 1) * std::pow(0.5, l), 0.02) << l;
    }
}

TEST(LegendrePhaseFunction, IsotropicLimitAndSymmetry)
{
    // The constant 3 is divided out by the normalisation, so it behaves like 1.
    const LegendrePhaseFunction flat([](double) { return 3.0; });
    EXPECT_EQ(flat.coefficients[0], 1.0);
    // Zero up to the error of the midpoint rule, which is O(h^2) for even degrees.
    for (int l = 1; l < 6; ++l)
        EXPECT_NEAR(flat.coefficients[l], 0.0, 2e-3) << l;
    EXPECT_NEAR(flat.evaluate(0.3, -0.7), 1.0, 2e-3);

    const auto phase = test::henyeyGreenstein(0.3);
    const auto& legendre = dynamic_cast<const LegendrePhaseFunction&>(*phase);
    // Swapping the incoming and outgoing cosines must not change the coupling.
    EXPECT_DOUBLE_EQ(legendre.evaluate(0.2, -0.9), legendre.evaluate(-0.9, 0.2));
}

TEST(LegendrePhaseFunction, EmptyCallableThrows)
{
    // An empty callable is refused at construction, before any sampling.
    EXPECT_THROW(LegendrePhaseFunction(std::function<double(double)>()), std::bad_function_call);
}

TEST(PhaseFunction, ChannelCouplings)
{
    const Channels channels(1.5);
    const IsotropicPhaseFunction isotropic;
    const auto hg = test::henyeyGreenstein(0.5);
    // Two downward and two upward channels: the cosine enters by magnitude, so the diagonal is
    // negative for both, and it is the same for either phase function.
    for (unsigned i : { 0u, 7u, 13u, 25u }) {
        const double mu = std::abs(channels.channels[i].muCenter);
        EXPECT_EQ(isotropic.value(channels, i, i), -1 / mu);
        EXPECT_EQ(hg->value(channels, i, i), -1 / mu);
    }
    const Channel& to = channels.channels[3];
    const Channel& from = channels.channels[20];
    // The solid angle belongs to the receiving channel and the cosine to the sending one. Channels
    // 3 and 20 are not mirrors, so swapped indices would change the value.
    EXPECT_DOUBLE_EQ(isotropic.value(channels, 3, 20),
        to.solidAngle / (4 * std::numbers::pi * std::abs(from.muCenter)));
}

} // namespace
} // namespace MIRAVEL::multiflux
