/*
 * Checks the interface reflectances and the scattering matrices on the channels of a flake angle
 * grid. A helper builds the grid for a refractive index and derives the cosines, sines and solid
 * angles that the tested functions take as input. Channel rows hold two halves of equal length,
 * one per hemisphere, and the tests rely on this: index K + i is the partner of index i. They
 * compare values with closed formulas and check the symmetries and column sums between the halves.
 */
#include <miravel/multiflux/layersolver/AngleGrids.h>
#include <miravel/multiflux/layersolver/ScatteringTerms.h>

#include "TestSupport.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// The channel rows of one angle grid, kept together because they share the same column index.
struct FlakeChannels {
    MfMatrix angles;
    MfMatrix signedCosines;
    MfMatrix sines;
    MfMatrix solidAngles;
};

// Builds the channels for refractive index n. The number of channels depends on n: 1.5 gives 40
// columns, while 1.0 gives 30.
FlakeChannels flakeChannels(double n)
{
    const MfMatrix angles = AddAnglesForOneLayer(FlakeExternalAngles(), n, 10);
    const MfMatrixList rows = ChannelGeometry(angles);
    return { angles, rows[0], rows[1], rows[2] };
}

TEST(FresnelChannelTerms, MeanReflectancesThenTotalReflection)
{
    const FlakeChannels ch = flakeChannels(1.5);
    // The capture keeps anything the call prints out of the test log; the text itself is
    // discarded.
    testing::internal::CaptureStdout();
    const MfMatrix R = FresnelChannelTerms(1.5, ch.angles, ch.solidAngles, ch.signedCosines, 16);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(40u, R.cols());
    // At normal incidence the Fresnel formula gives ((1.5 - 1) / (1.5 + 1))^2 = 0.04. The
    // tolerance is wider than rounding because the channel value is a mean over a range of angles.
    EXPECT_NEAR(0.04, R(0, 0), 1e-4);
    for (std::size_t k = 0; k < 15; ++k) {
        EXPECT_GT(R(0, k), 0.03) << k;
        EXPECT_LT(R(0, k), 1.0) << k;
    }
    // The last five channels of the half are totally reflected, and the value must be exactly 1.
    for (std::size_t k = 15; k < 20; ++k) {
        EXPECT_EQ(1.0, R(0, k));
    }
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(R(0, k), R(0, 20 + k));
    }

    // With index 1 there is no optical interface, so each reflectance must be exactly zero.
    const FlakeChannels air = flakeChannels(1.0);
    const MfMatrix none
        = FresnelChannelTerms(1.0, air.angles, air.solidAngles, air.signedCosines, 16);
    EXPECT_TRUE(sameElements(MfMatrix(1, 30), none));
}

TEST(IsotropicScatteringMatrix, ColumnsScaledByCosineAndHemispheresOfOppositeSign)
{
    const FlakeChannels ch = flakeChannels(1.5);
    const MfMatrix P = IsotropicScatteringMatrix(ch.solidAngles, ch.signedCosines, 0.0);
    const std::size_t K = 20;
    // Without anisotropy, P(i, j) is the solid angle of channel i over 4 pi times the cosine
    // magnitude of channel j. The second half of the rows repeats this with the opposite sign.
    for (std::size_t j = 0; j < 2 * K; ++j) {
        const double mu = std::fabs(ch.signedCosines(0, j));
        for (std::size_t i = 0; i < K; ++i) {
            EXPECT_NEAR(ch.solidAngles(0, i) / (4 * std::numbers::pi * mu), P(i, j), 1e-14);
            EXPECT_EQ(-P(i, j), P(K + i, j));
        }
    }
    // Anisotropy multiplies the element by 1 + 0.5 times the product of both cosines. Row 25 lies
    // in the second half, hence the leading minus.
    const MfMatrix anisotropic = IsotropicScatteringMatrix(ch.solidAngles, ch.signedCosines, 0.5);
    const double expected = -ch.solidAngles(0, 25)
        * (1 + 0.5 * ch.signedCosines(0, 25) * ch.signedCosines(0, 3))
        / (4 * std::numbers::pi * std::fabs(ch.signedCosines(0, 3)));
    EXPECT_NEAR(expected, anisotropic(25, 3), 1e-14);
}

TEST(FlakePhaseMatrices, NormalisedColumnsAndHemisphereSymmetry)
{
    const FlakeChannels ch = flakeChannels(1.5);
    const std::size_t N = 40;
    const std::size_t K = 20;
    const MfMatrix raw = FlakePhaseMatrix(ch.solidAngles, ch.signedCosines, ch.sines, 0.05);
    // The raw matrix has a zero diagonal, and its lower half is the negated upper half with the
    // two column halves exchanged.
    for (std::size_t i = 0; i < K; ++i) {
        EXPECT_EQ(0.0, raw(i, i));
        for (std::size_t j = 0; j < K; ++j) {
            EXPECT_EQ(-raw(i, K + j), raw(K + i, j));
            EXPECT_EQ(-raw(i, j), raw(K + i, K + j));
        }
    }
    // The result has one phase matrix for each entry of the parameter row, here two.
    const MfMatrixList phases = FlakePhaseMatrices(
        ch.solidAngles, ch.signedCosines, ch.sines, 0, rowMatrix({ 0.05, 0.25 }));
    ASSERT_EQ(2u, phases.size());
    for (const MfMatrix& P : phases) {
        for (std::size_t j = 0; j < N; ++j) {
            // The magnitudes of column j must add up to 1 / |cosine of j|. They are summed as
            // absolute values because the two row halves have opposite signs.
            double sum = 0.0;
            for (std::size_t i = 0; i < N; ++i) {
                sum += std::fabs(P(i, j));
            }
            EXPECT_NEAR(1.0 / std::fabs(ch.signedCosines(0, j)), sum, 1e-12);
        }
    }
    // The normalised first entry is the raw matrix rescaled column by column.
    const double factor = phases[0](K + 7, 7) / raw(K + 7, 7);
    // The factor comes from row K + 7 because raw(7, 7) is zero and cannot be a divisor. The
    // threshold below keeps such zeros out of the quotient as well.
    for (std::size_t i = 0; i < N; ++i) {
        if (std::fabs(raw(i, 7)) > 1e-200) { // tiny values lose digits to the normalisation
            EXPECT_NEAR(factor, phases[0](i, 7) / raw(i, 7), 1e-12 * factor) << i;
        }
    }

    expectEngineException(
        [&] {
            FlakePhaseMatrices(ch.solidAngles, ch.signedCosines, ch.sines, 1, rowMatrix({ 0.1 }));
        },
        0, "PhasefunctionType unknown");
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
