#include <lumf/resource/SpectralSolver.h>

#include <ov/color/CIEData.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumf::resource;

TEST(SpectralSolver, PseudoInverseDropsTinySingularValues)
{
    MatrixXdR diagonal(2, 2);
    diagonal << 1.0, 0.0, 0.0, 1e-12;
    double ratio = 0;
    const MatrixXdR inverse = pseudoInverse(diagonal, 1e-9, ratio);
    EXPECT_DOUBLE_EQ(inverse(0, 0), 1.0);
    EXPECT_EQ(inverse(1, 1), 0.0);
    EXPECT_NEAR(ratio, 1e12, 1.0);
}

TEST(SpectralSolver, RowProductsAndMeanWeighting)
{
    MatrixXdR g(2, 2), f(3, 2);
    g << 1, 2, 3, 4;
    f << 1, 1, 2, 2, 0, 5;
    const MatrixXdR products = pairwiseRowProducts(g, f);
    ASSERT_EQ(products.rows(), 6);
    EXPECT_EQ(products(1, 1), 4.0);
    EXPECT_EQ(products(5, 1), 20.0);
    const MatrixXdR weighted = weightRowsByMeanSpectrum(g, f);
    EXPECT_DOUBLE_EQ(weighted(1, 1), 4.0 * (8.0 / 3.0));

    MatrixXdR d(1, 2);
    d << 2, 2;
    const MatrixXdR appended = appendRegularizationSpectra(g, d, 0.25);
    // 0.25 · (10/4) / 2 · 2 / 1 = 0.625
    EXPECT_DOUBLE_EQ(appended(2, 0), 1.25);
}

TEST(SpectralSolver, ColourMatchingResponsesGiveAScaledUnitMatrix)
{
    const ov::SpectrumArray cmf = ov::getCIEXYZ_1931();
    const MatrixXdR responses = cmf.values.cast<double>();
    MatrixXdR noTraining(0, cmf.wavelengths.size());
    MatrixXdR matrix;
    try {
        matrix = computeMatrixToXYZ(cmf.wavelengths, responses, noTraining, 1);
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << "no colour target table in this build: " << error.what();
    }
    const ov::VectorXf grid
        = ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval { 2.0f });
    const double ySum = ov::resampled(cmf, grid).values.row(1).cast<double>().sum();
    ASSERT_EQ(matrix.rows(), 3);
    ASSERT_EQ(matrix.cols(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(matrix(r, c), r == c ? 1.0 / ySum : 0.0, 1e-6 / ySum) << r << "," << c;
}

TEST(SpectralSolver, KindZeroWithoutTrainingIsTheMinimumNormReconstruction)
{
    ov::VectorXf wavelengths(3);
    wavelengths << 400, 500, 600;
    MatrixXdR projection(1, 3);
    projection << 1, 1, 0;
    const MatrixXdR basis
        = computeSpectralReconstruction(wavelengths, projection, MatrixXdR(0, 3), 0);
    ASSERT_EQ(basis.rows(), 1);
    EXPECT_NEAR(basis(0, 0), 0.5, 1e-12);
    EXPECT_NEAR(basis(0, 1), 0.5, 1e-12);
    EXPECT_NEAR(basis(0, 2), 0.0, 1e-12);
    EXPECT_EQ(getTrainingSpectra(wavelengths, 9).rows(), 0);
}
