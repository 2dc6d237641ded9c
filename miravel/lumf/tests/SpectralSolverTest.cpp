/*
 * Checks the spectral solver from its matrix helpers up to the finished reconstruction and XYZ
 * matrices. Expected numbers come from three sources: small inputs worked out by hand, a file of
 * stored reference results, and an Eigen decomposition that takes another route to the same
 * matrix. Spectra lie in rows, one column per wavelength; only wienerEstimate takes its training
 * spectra in columns, hence the transposes before it. Training sets are chosen by an integer kind,
 * and the tests also pin what happens for kinds that have no spectra.
 */
#include <lumf/resource/SpectralSolver.h>

#include <ov/color/CIEData.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <Eigen/QR>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

using namespace lumf::resource;

namespace {

// Reads row by row and does not check the stream. A failed read leaves the stream failed, so
// callers can test it once after their last matrix.
MatrixXdR readMatrix(std::istream& in, Eigen::Index rows, Eigen::Index columns)
{
    MatrixXdR m(rows, columns);
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index c = 0; c < columns; ++c)
            in >> m(r, c);
    return m;
}

// A three-channel projection on 20 wavelengths, and training spectra that
// span only one direction: A·G·Aᵀ is singular.
struct SingularTraining {
    // Must stay declared before projection, whose initializer resamples onto these wavelengths.
    ov::VectorXf wavelengths = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(20));
    MatrixXdR projection = ov::resampled(ov::getCIEXYZ_1931(), wavelengths).values.cast<double>();
    MatrixXdR training = MatrixXdR::Constant(2, 20, 0.5);
};

} // namespace

TEST(SpectralSolver, PseudoInverseDropsTinySingularValues)
{
    MatrixXdR diagonal(2, 2);
    diagonal << 1.0, 0.0, 0.0, 1e-12;
    double ratio = 0;
    // The cut-off 1e-9 lies between the two singular values 1 and 1e-12: the small one becomes 0
    // in the inverse instead of 1e12. The ratio still counts it, 1 / 1e-12 = 1e12, so callers can
    // see how poor the conditioning was.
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
    // 2 rows of g times 3 rows of f. The last product pairs (3, 4) with (0, 5), so its second
    // entry is 4 · 5 = 20.
    ASSERT_EQ(products.rows(), 6);
    EXPECT_EQ(products(1, 1), 4.0);
    EXPECT_EQ(products(5, 1), 20.0);
    const MatrixXdR weighted = weightRowsByMeanSpectrum(g, f);
    // Column 1 of f has the mean (1 + 2 + 5) / 3 = 8/3, which scales the 4 in g.
    EXPECT_DOUBLE_EQ(weighted(1, 1), 4.0 * (8.0 / 3.0));

    MatrixXdR d(1, 2);
    d << 2, 2;
    // The new row follows the two of g, at index 2. Its entries are those of d times the factor
    // worked out below: 2 · 0.625 = 1.25.
    const MatrixXdR appended = appendRegularizationSpectra(g, d, 0.25);
    // 0.25 · (10/4) / 2 · 2 / 1 = 0.625
    EXPECT_DOUBLE_EQ(appended(2, 0), 1.25);
}

TEST(SpectralSolver, ColourMatchingResponsesGiveAScaledUnitMatrix)
{
    const ov::SpectrumArray cmf = ov::getCIEXYZ_1931();
    const MatrixXdR responses = cmf.values.cast<double>();
    // No rows, but still one column per wavelength, so that the sizes agree.
    MatrixXdR noTraining(0, cmf.wavelengths.size());
    const MatrixXdR matrix = computeMatrixToXYZ(cmf.wavelengths, responses, noTraining, 1);
    const ov::VectorXf grid
        = ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval { 2.0f });
    // Row 1 is Y. Responses that already are the XYZ curves need no mixing of channels, only the
    // division by the sum of Y over this 2 nm grid.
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
    // The pseudo-inverse of (1, 1, 0) is the vector divided by its squared length 2, giving 0.5,
    // 0.5, 0. A wavelength the channel does not see stays at 0.
    const MatrixXdR basis
        = computeSpectralReconstruction(wavelengths, projection, MatrixXdR(0, 3), 0);
    ASSERT_EQ(basis.rows(), 1);
    EXPECT_NEAR(basis(0, 0), 0.5, 1e-12);
    EXPECT_NEAR(basis(0, 1), 0.5, 1e-12);
    EXPECT_NEAR(basis(0, 2), 0.0, 1e-12);
    // Asking for the spectra of an unknown kind gives no rows rather than an error;
    // computeSpectralReconstruction does throw for kind 9, as the last test shows.
    EXPECT_EQ(getTrainingSpectra(wavelengths, 9).rows(), 0);
}

TEST(SpectralSolver, KindZeroWithoutTrainingMatchesNumpysPseudoInverse)
{
    std::ifstream reference(LUMF_PINV_REFERENCE);
    ASSERT_TRUE(reference) << LUMF_PINV_REFERENCE;
    int cases = 0;
    reference >> cases;
    // Without this, a file of no cases would pass with nothing compared.
    ASSERT_GT(cases, 0);
    for (int i = 0; i < cases; ++i) {
        Eigen::Index rows = 0, columns = 0, targetRows = 0;
        // Each case holds three sizes, then the projection, the target and the expected matrix, in
        // the order read here.
        reference >> rows >> columns >> targetRows;
        const MatrixXdR a = readMatrix(reference, rows, columns);
        const MatrixXdR t = readMatrix(reference, targetRows, columns);
        const MatrixXdR expected = readMatrix(reference, rows, targetRows);
        ASSERT_TRUE(reference) << "case " << i;
        const MatrixXdR result = computeReconstructionMatrix(
            ov::VectorXf::LinSpaced(columns, 400.0f, 700.0f), a, MatrixXdR(0, columns), t, 0);
        ASSERT_EQ(result.rows(), rows);
        ASSERT_EQ(result.cols(), targetRows);
        // The error is relative to the size of the expected matrix. With "less or equal", an
        // exactly zero result still matches an all-zero expectation.
        EXPECT_LE((result - expected).norm(), 1e-6 * expected.norm()) << "case " << i;
    }
}

TEST(SpectralSolver, TrainingSpectraByKind)
{
    const ov::VectorXf wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthInterval(10.0f));
    // Kinds 4 and 5 have the sizes of products: 24 · 3 = 72 and 24 · 5 = 120. Kinds without
    // spectra give 0 rows but keep the column count.
    const std::pair<int, Eigen::Index> sizes[]
        = { { 0, 0 }, { 1, 24 }, { 2, 3 }, { 3, 5 }, { 4, 72 }, { 5, 120 }, { 6, 0 }, { -1, 0 } };
    for (const auto& [kind, rows] : sizes) {
        const MatrixXdR spectra = getTrainingSpectra(wavelengths, kind);
        EXPECT_EQ(spectra.rows(), rows) << kind;
        EXPECT_EQ(spectra.cols(), wavelengths.size()) << kind;
    }
    // Row 3·i + j: reflectance i under illuminant j (D65, D50, A).
    const MatrixXdR products = getTrainingSpectra(wavelengths, 4);
    const MatrixXdR reflectances = getTrainingReflectances(wavelengths);
    const MatrixXdR illuminants = getTrainingIlluminants(wavelengths);
    const ov::Spectrum d50
        = ov::resampled(ov::getCIEIlluminantSpectrum(ov::CIEIlluminant::D50), wavelengths);
    for (Eigen::Index k = 0; k < wavelengths.size(); ++k)
        EXPECT_FLOAT_EQ(illuminants(1, k), d50.values[static_cast<std::size_t>(k)]);
    // Row 1 is reflectance 0 under illuminant 1. With the two loops swapped it would be
    // reflectance 1 under illuminant 0, so this pins the row order.
    EXPECT_TRUE(products.row(1).isApprox(reflectances.row(0).cwiseProduct(illuminants.row(1))));
    EXPECT_TRUE(
        products.row(3 * 20 + 2).isApprox(reflectances.row(20).cwiseProduct(illuminants.row(2))));
    EXPECT_TRUE(getTrainingIlluminantsExtended(wavelengths).topRows(3).isApprox(illuminants));
}

TEST(SpectralSolver, KeptTablesFollowTheirWavelengths)
{
    // More wavelength sets than are kept, some of one size: every answer
    // matches its own wavelengths, also once the first sets were dropped.
    auto grid = [](int i) {
        // Gives 24 different sets, three of each size from 20 to 27: i = 0, 1, 2 all have 20
        // wavelengths but start at 400, 401 and 402. A table looked up by size alone would give a
        // wrong answer.
        return ov::getRegularWavelengths(
            400.0f + float(i % 3), 700.0f, ov::WavelengthCount(20 + i / 3));
    };
    // The second round asks for the first sets again after all the others.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 24; ++i) {
            const ov::VectorXf wavelengths = grid(i);
            EXPECT_EQ(getTrainingSpectra(wavelengths, 1), getTrainingReflectances(wavelengths))
                << i;
            const MatrixXdR cmf
                = ov::resampled(ov::getCIEXYZ_1931(), wavelengths).values.cast<double>();
            // All three rows are divided by the sum of Y, not each by its own.
            EXPECT_EQ(getNormalizedCIEXYZ_1931(wavelengths), cmf / cmf.row(1).sum()) << i;
        }
}

TEST(SpectralSolver, PoorlyConditionedEstimatesAreRegularizedOnce)
{
    const SingularTraining s;
    const MatrixXdR unit = MatrixXdR::Identity(20, 20);
    MatrixXdR firstSolve;
    const double ratio = wienerEstimate(s.projection, s.training.transpose(), 1e-9, firstSolve);
    // Rounding can make the ratio of a singular matrix infinite or merely huge, so either is
    // accepted.
    EXPECT_FALSE(std::isfinite(ratio) && ratio <= 1e6);

    // Kind 1: the colour target joins with weight 0.25, and that solve is kept.
    MatrixXdR regularized;
    wienerEstimate(s.projection,
        appendRegularizationSpectra(s.training, getTrainingSpectra(s.wavelengths, 1), 0.25)
            .transpose(),
        1e-9, regularized);
    EXPECT_TRUE(computeReconstructionMatrix(s.wavelengths, s.projection, s.training, unit, 1)
                    .isApprox(regularized.transpose()));

    // Kind 0 and kinds without built-in spectra keep the first solve.
    for (const int kind : { 0, 7 })
        EXPECT_TRUE(computeReconstructionMatrix(s.wavelengths, s.projection, s.training, unit, kind)
                        .isApprox(firstSolve.transpose()))
            << kind;
}

// Bᵗ·P⁺ with P = A·Bᵗ, whichever of the response, wavelength and spectrum
// counts is smallest and so bounds the rank; the reference takes the
// pseudo-inverse of P itself by a complete orthogonal decomposition.
TEST(SpectralSolver, TheEstimateIsTheSameOnEverySideOfTheRank)
{
    const struct {
        const char* smallest;
        Eigen::Index responses, wavelengths, spectra;
    } cases[] = {
        { "responses", 3, 20, 24 },
        { "spectra", 30, 20, 5 },
        { "wavelengths", 40, 6, 30 },
        { "responses and spectra alike", 7, 9, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smallest);
        // Smooth, positive and of full rank, as camera responses and
        // reflectances are.
        MatrixXdR a(c.responses, c.wavelengths);
        for (Eigen::Index r = 0; r < a.rows(); ++r)
            for (Eigen::Index w = 0; w < a.cols(); ++w)
                a(r, w) = 1.0 + std::sin(0.7 * double(r + 1) * double(w + 1) + 0.3 * double(r));
        MatrixXdR trainingColumns(c.wavelengths, c.spectra);
        for (Eigen::Index w = 0; w < trainingColumns.rows(); ++w)
            for (Eigen::Index t = 0; t < trainingColumns.cols(); ++t)
                trainingColumns(w, t) = 1.0 + std::cos(0.9 * double(t + 2) * double(w + 1));
        // P is responses × spectra, so its pseudo-inverse is spectra × responses and the product
        // below is wavelengths × responses, the shape of the estimate.
        const Eigen::MatrixXd p = a * trainingColumns;
        const Eigen::MatrixXd reference = trainingColumns
            * Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd>(p).pseudoInverse();

        MatrixXdR estimate;
        const double ratio = wienerEstimate(a, trainingColumns, 1e-9, estimate);
        ASSERT_EQ(estimate.rows(), c.wavelengths);
        ASSERT_EQ(estimate.cols(), c.responses);
        EXPECT_LT((estimate - reference).norm(), 1e-7 * reference.norm());
        // A·G·Aᵀ has as many rows as there are responses; more than P's rank
        // leaves it singular.
        const bool singular = c.responses > std::min(c.wavelengths, c.spectra);
        EXPECT_EQ(std::isinf(ratio), singular) << ratio;
    }
}

TEST(SpectralSolver, MismatchedInputsAreRejected)
{
    const SingularTraining s;
    // Caught by hand because the message, which names the kind, is checked too.
    try {
        computeSpectralReconstruction(s.wavelengths, s.projection, MatrixXdR(0, 20), 9);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown training-set kind 9");
    }
    // 19 columns against the 20 of the training spectra.
    EXPECT_THROW(appendRegularizationSpectra(s.training, MatrixXdR::Ones(2, 19), 0.25),
        std::invalid_argument);
}
