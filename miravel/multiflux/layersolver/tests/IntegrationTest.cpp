/*
 * Covers the Fresnel functions, the numerical integration built on them and the integrand for
 * flake orientation. Reference values come from closed formulas or known diffuse reflectances. The
 * Fresnel code reports clamped arguments on standard output, so several tests capture that stream,
 * both to check the messages and to learn whether an integrand was evaluated at all.
 */
#include <miravel/multiflux/layersolver/Integration.h>

#include "TestSupport.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

using std::numbers::pi;

TEST(Fresnel, NormalIncidenceCoefficients)
{
    // (1 - 1.5) / (1 + 1.5) = -0.2; the p coefficient has the opposite sign, and the mean of the
    // two squares is 0.04.
    EXPECT_NEAR(-0.2, Fresnel_Rs(1.0, 1.5, 0.0), 1e-15);
    EXPECT_NEAR(0.2, Fresnel_Rp(1.0, 1.5, 0.0), 1e-15);
    EXPECT_NEAR(0.04, FresnelReflectance(1.0, 1.5, 0.0), 1e-15);
}

TEST(Fresnel, TotalInternalReflectionIsClampedAndReported)
{
    testing::internal::CaptureStdout();
    // 1.5 * sin 60 = 1.299 is clamped to 1, which puts the refracted ray at 90 degrees and makes
    // both coefficients 1 in magnitude.
    const double reflectance = FresnelReflectance(1.5, 1.0, 60.0 * pi / 180.0);
    EXPECT_EQ("Arg in Fresnel_Rs larger than 1. \nArg in Fresnel_Rp larger than 1. \n",
        testing::internal::GetCapturedStdout());
    EXPECT_NEAR(1.0, reflectance, 1e-12);

    testing::internal::CaptureStdout();
    FresnelReflectance(1.5, 1.0, -60.0 * pi / 180.0);
    EXPECT_EQ("Arg in Fresnel_Rs smaller than -1. \nArg in Fresnel_Rp smaller than -1. \n",
        testing::internal::GetCapturedStdout());

    // Within 1e-9 beyond 1 the argument is clamped silently.
    testing::internal::CaptureStdout();
    // The excess is 5e-10 here and 2e-9 in the next call, one on each side of the limit.
    FresnelReflectance(1.0000000005, 1.0, pi / 2);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    FresnelReflectance(1.000000002, 1.0, pi / 2);
    EXPECT_EQ("Arg in Fresnel_Rs larger than 1. \nArg in Fresnel_Rp larger than 1. \n",
        testing::internal::GetCapturedStdout());
}

TEST(NumericalIntegration, HemisphericalFresnelReflectance)
{
    // Twice the integral of R cos sin over the hemisphere is the diffuse reflectance of the
    // interface: 0.596346 from inside glass (n = 1.5) and 0.0917 from outside; Simpson with 50
    // panels misses the kink at the critical angle a little.
    const double fromInside[] = { 1.5, 1.0 };
    const double fromOutside[] = { 1.0, 1.5 };
    // Past the critical angle the integrand prints messages, which are captured and dropped. From
    // outside, sin / 1.5 stays below 1 and no capture is needed.
    testing::internal::CaptureStdout();
    const double inside = 2.0 * NumericalIntegration(0.0, pi / 2, 50, fromInside, 0);
    testing::internal::GetCapturedStdout();
    // The first check pins the 50-panel result itself, the second its distance from the exact
    // value, about 6e-5.
    EXPECT_NEAR(0.596408, inside, 5e-7);
    EXPECT_NEAR(0.596346, inside, 1e-4);
    EXPECT_NEAR(0.0917779, 2.0 * NumericalIntegration(0.0, pi / 2, 50, fromOutside, 0), 5e-8);

    const double same[] = { 1.3, 1.3 };
    EXPECT_NEAR(0.0, NumericalIntegration(0.0, pi / 2, 50, same, 0), 1e-17);
}

TEST(NumericalIntegration, OnePanelIsSimpsonsRule)
{
    const double indices[] = { 1.0, 1.5 };
    const double a = 0.1;
    const double b = 1.2;
    const auto f = [](double x) { return FresnelIntegrand(1.0, 1.5, x); };
    // The midpoint is the start of panel 0 plus half a width, 0.1 + 0.55 = 0.65.
    const double expected
        = (f(a) + 4.0 * f((0.0 * (b - a) + a) + 0.5 * (b - a)) + f(b)) * (b - a) / 6.0;
    EXPECT_NEAR(expected, NumericalIntegration(a, b, 1, indices, 0), 1e-16);
}

TEST(NumericalIntegration, UnknownIntegrandThrowsBeforeEvaluating)
{
    const double indices[] = { 1.5, 1.0 };
    testing::internal::CaptureStdout();
    expectEngineException([&] { NumericalIntegration(0.0, pi / 2, 50, indices, 2); }, 3,
        "Numerical integration: Unknown integrand");
    // Integrating from glass to air up to 90 degrees would print clamping messages, so empty
    // output shows that the selector was rejected before any evaluation.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(FlakeIntegrand, GaussianFacetDensityOfTheMirrorNormal)
{
    const double s = 0.1;
    const double thetaM = 0.2;
    // At 0.2 rad and s = 0.1 the density is about 13.6.
    EXPECT_NEAR(std::exp(-std::pow(std::tan(thetaM), 2) / (2 * s * s))
            / (s * s * std::pow(std::cos(thetaM), 3)),
        FlakeOrientationDensity(std::cos(thetaM), s), 1e-12);

    // d1 = (sin1, 0, mu1), d2 = (sin2 cos phi, sin2 sin phi, mu2): the integrand is the density
    // at the normal cosine of d1 - d2 times half its length.
    const double theta1 = 0.3;
    const double theta2 = -2.5;
    const double phi = 0.7;
    // The products of the cosines and of the sines are passed in ready-made and must match the
    // four single values, as the integrand may rely on either.
    const FlakeIntegrandParams p { std::cos(theta1), std::cos(theta2), std::sin(theta1),
        std::sin(theta2), std::cos(theta1) * std::cos(theta2), std::sin(theta1) * std::sin(theta2),
        s };
    const double dx = p.sin1 - p.sin2 * std::cos(phi);
    const double dy = -p.sin2 * std::sin(phi);
    const double dz = p.mu1 - p.mu2;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A facet has no front or back, so only the size of the normal's cosine counts.
    EXPECT_NEAR(FlakeOrientationDensity(std::fabs(dz) / length, s) * length / 2,
        FlakeOrientationIntegrand(phi, p), 1e-12);
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
