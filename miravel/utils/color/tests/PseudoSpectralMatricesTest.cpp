/*
 * Tests the fitting of pseudo spectral matrices from the bottom up: the Lab conversion, the
 * residual that the fit minimises, the shared fit-and-normalise step with its error messages, and
 * at last a whole fit on synthetic spectra. The early tests use inputs small enough to work out by
 * hand or compare with Little CMS. The last one needs the chart spectra and skips itself when they
 * are missing.
 */
#include <miravel/utils/PseudoSpectralMatrices.h>

#include "numeric/PseudoSpectralFit.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

using namespace MIRAVEL::utils;

namespace {

/// Skips a test that needs the 24-patch chart spectra while they are missing.
#define SKIP_WITHOUT_CHART(statement)                                                              \
    try {                                                                                          \
        statement;                                                                                 \
    } catch (const std::runtime_error& error) {                                                    \
        if (std::string(error.what()).find("24-patch") != std::string::npos)                       \
            GTEST_SKIP() << error.what();                                                          \
        throw;                                                                                     \
    }

} // namespace

TEST(PseudoSpectralMatrices, XyzToLabMatchesLittleCms)
{
    const double white[3] = { 1, 1, 1 };
    double lab[3];
    const double grey[3] = { 0.5, 0.5, 0.5 };
    xyzToLab(grey, white, lab);
    // With equal ratios of 0.5 to the white, L is 116 * cbrt(0.5) - 16 = 76.069, and a and b
    // vanish because they are differences of equal terms.
    EXPECT_NEAR(lab[0], 76.069261, 1e-6);
    EXPECT_NEAR(lab[1], 0.0, 1e-12);
    EXPECT_NEAR(lab[2], 0.0, 1e-12);

    // The fixed seed makes a failure repeatable.
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> value(0.0, 1.2);
    const cmsCIEXYZ whitePoint { 0.9505, 1.0, 1.089 };
    const double otherWhite[3] = { 0.9505, 1.0, 1.089 };
    for (int i = 0; i < 200; ++i) {
        // Include the dark range below the cube-root threshold.
        const double scale = i % 4 == 0 ? 0.005 : 1.0;
        // For every fourth sample the values stay below 1.2 * 0.005 = 0.006, under the threshold
        // of about 0.00886, so the linear branch is tested on 50 of the 200 samples. The braces
        // also fix the drawing order as X, Y, Z.
        const cmsCIEXYZ xyz { value(engine) * scale, value(engine) * scale, value(engine) * scale };
        cmsCIELab reference;
        cmsXYZ2Lab(&whitePoint, &reference, &xyz);
        const double in[3] = { xyz.X, xyz.Y, xyz.Z };
        xyzToLab(in, otherWhite, lab);
        EXPECT_NEAR(lab[0], reference.L, 1e-6);
        EXPECT_NEAR(lab[1], reference.a, 1e-6);
        EXPECT_NEAR(lab[2], reference.b, 1e-6);
    }
}

TEST(PseudoSpectralMatrices, ResidualIsTheCie1994DifferenceOfThePrediction)
{
    // The identity as toXYZ lets the prediction be read directly as XYZ, and the unit vectors in
    // mu and epsilon make a single matrix element count.
    MatrixXdR mu(1, 3), epsilon(1, 3), exact(1, 3), lab(1, 3), toXYZ = MatrixXdR::Identity(3, 3);
    mu << 1, 0, 0;
    epsilon << 1, 0, 0;
    exact << 0.3, 0.4, 0.2;
    const double white[3] = { 1, 1, 1 };
    xyzToLab(exact.data(), white, lab.data());
    RenderingMatrixCostFn cost(1, mu, epsilon, exact, lab, toXYZ);
    EXPECT_EQ(cost.getNumResiduals(), 1);
    double residual = -1;

    // Without a matrix the fitted component is 0.
    cost.evaluateResidual(0, &residual);
    // X and Z are the target's own values; only Y is fitted, and it is 0 as long as no parameters
    // are set. L is then 0 and dL about 69.47.
    const double zeroY[3] = { 0.3, 0.0, 0.2 };
    double predicted[3];
    xyzToLab(zeroY, white, predicted);
    const double dL = lab(0, 0) - predicted[0];
    const double ct = std::hypot(lab(0, 1), lab(0, 2));
    const double cp = std::hypot(predicted[1], predicted[2]);
    const double dC = ct - cp;
    const double dE2
        = std::pow(lab(0, 1) - predicted[1], 2) + std::pow(lab(0, 2) - predicted[2], 2);
    // The hue part is what remains of the a, b distance once the chroma part is taken out. The
    // weights use the predicted chroma cp, not the target's, so swapping the two colours would
    // change the result.
    const double dH2 = dE2 - dC * dC;
    EXPECT_NEAR(residual,
        std::sqrt(dL * dL + std::pow(dC / (1 + 0.045 * cp), 2) + dH2 / std::pow(1 + 0.015 * cp, 2)),
        1e-9);

    // A matrix that reproduces the target gives exactly 0.
    double x[9] = { 0.4, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The single element 0.4 becomes the fitted Y, which equals the target's 0.4.
    cost.setParameters(x);
    std::vector<double> all(3, -1.0);
    cost.evaluateResiduals(all.data(), 3);
    EXPECT_EQ(all[0], 0.0);
}

TEST(PseudoSpectralMatrices, AFailingFitNamesTheOperation)
{
    std::vector<MatrixXdR> result;
    try {
        detail::fitAndNormalize(
            3,
            [](std::size_t k) -> MatrixXdR {
                // Only the second of three fits fails, so the message has to be carried out of a
                // run in which the others succeed.
                if (k == 1)
                    throw std::runtime_error("boom");
                return MatrixXdR::Ones(3, 3);
            },
            result);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Compute Pseudo Spectral Matrix: boom");
    }
    // The list has its full length even after a failure, so its size does not tell whether the fit
    // succeeded.
    EXPECT_EQ(result.size(), 3u);

    try {
        // An int is no std::exception and has no text of its own, so a fixed message takes its
        // place. The explicit return type is needed because the body returns nothing.
        detail::fitAndNormalize(
            1, [](std::size_t) -> MatrixXdR { throw 42; }, result);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Compute Pseudo Spectral Matrix: Unreconized exception type");
    }
}

TEST(PseudoSpectralMatrices, ElementSumsAverageOne)
{
    std::vector<MatrixXdR> result;
    // The constants 1, 2 and 3 give element sums of 9, 18 and 27 with a mean of 18. One common
    // factor of 1/18 turns them into 0.5, 1 and 1.5, which keeps the ratio of 3 between the last
    // and the first matrix.
    detail::fitAndNormalize(
        3, [](std::size_t k) -> MatrixXdR { return MatrixXdR::Constant(3, 3, double(k + 1)); },
        result);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_NEAR((result[0].sum() + result[1].sum() + result[2].sum()) / 3.0, 1.0, 1e-12);
    EXPECT_NEAR(result[2](0, 0) / result[0](0, 0), 3.0, 1e-12);
}

TEST(PseudoSpectralMatrices, FitsThreeMatricesFromSpectra)
{
    // 380-730 nm in 10 nm steps: smooth material and light spectra.
    const int n = 36;
    ov::VectorXf wavelengths(n);
    MatrixXdR a(3, n), b(3, n), materials(3, n), lights(1, n);
    for (int i = 0; i < n; ++i) {
        const double w = 380.0 + 10.0 * i;
        wavelengths(i) = float(w);
        for (int c = 0; c < 3; ++c) {
            const double centre = 450.0 + 100.0 * c;
            // Bell curves around 450, 550 and 650 nm; those of b lie 10 nm higher and are wider,
            // so the two sets are similar but not equal.
            a(c, i) = std::exp(-std::pow((w - centre) / 40.0, 2));
            b(c, i) = std::exp(-std::pow((w - centre - 10.0) / 50.0, 2));
            materials(c, i) = 0.2 + 0.6 * std::exp(-std::pow((w - centre) / 80.0, 2));
        }
        // Rises evenly from 0.5 at 380 nm to 1.0 at 730 nm.
        lights(0, i) = 0.5 + (w - 380.0) / 700.0;
    }
    const MatrixXdR observer = lumf::resource::getNormalizedCIEXYZ_1931(wavelengths);
    std::vector<MatrixXdR> result;
    // A macro is used because GTEST_SKIP returns from the function it stands in. Errors that do
    // not mention the chart are thrown on and fail the test.
    SKIP_WITHOUT_CHART(
        computePseudoSpectralMatrices(wavelengths, a, materials, b, lights, observer, result));
    ASSERT_EQ(result.size(), 3u);
    double sum = 0;
    for (const MatrixXdR& m : result) {
        EXPECT_EQ(m.rows(), 3);
        EXPECT_EQ(m.cols(), 3);
        EXPECT_TRUE(m.allFinite());
        sum += m.sum();
    }
    // The same scaling rule as in ElementSumsAverageOne, here after a real fit.
    EXPECT_NEAR(sum / 3.0, 1.0, 1e-9);
}
