/*
 * Checks which class of colour transform the factories pick and what the result computes. A plain
 * matrix becomes an identity, trichromatic or generic transform, chains of matrices are folded
 * into one, and spectra are resampled or integrated to XYZ. Dynamic matrices treat a pixel as a
 * row vector, with inputs as rows and outputs as columns, so a chain multiplies from left to right
 * in the order it is applied. Where channel counts do not fit, the composing factories return null
 * instead of throwing, so their result has to be tested before use.
 */
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/TrichromaticColorTransform.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <typeinfo>
#include <vector>

namespace {

using namespace ov;

using ov::test::range;

template <typename Expected, typename Pointer> bool is(const Pointer& p)
{
    // Compares the exact class, where a dynamic cast would also accept a derived one. The null
    // test comes first because there is no object to ask for its type.
    return p && typeid(*p) == typeid(Expected);
}

TEST(MakeFromTransformMatrix, PicksTheCheapestClass)
{
    RowMajorMatrixXf nearlyIdentity = RowMajorMatrixXf::Identity(3, 3);
    // A diagonal off by 1e-6 still counts as an identity, one off by 1e-4 does not. Below, an
    // element of 1e-5 off the diagonal is ignored too.
    nearlyIdentity.diagonal().setConstant(1.000001f);
    RowMajorMatrixXf notQuite = RowMajorMatrixXf::Identity(3, 3);
    notQuite(1, 1) = 1.0001f;
    RowMajorMatrixXf smallOffDiagonal = RowMajorMatrixXf::Identity(4, 4);
    smallOffDiagonal(0, 3) = 1e-5f;

    EXPECT_TRUE(is<IdentityColorTransform>(
        MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Identity(3, 3))));
    EXPECT_TRUE(
        is<IdentityColorTransform>(MatrixColorTransform::makeFromTransformMatrix(nearlyIdentity)));
    EXPECT_TRUE(
        is<TrichromaticColorTransform>(MatrixColorTransform::makeFromTransformMatrix(notQuite)));
    EXPECT_TRUE(is<IdentityColorTransform>(
        MatrixColorTransform::makeFromTransformMatrix(smallOffDiagonal)));
    // A matrix without rows or columns is accepted and becomes an identity with zero channels, not
    // a null pointer.
    const auto empty = MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf(0, 0));
    ASSERT_TRUE(is<IdentityColorTransform>(empty));
    EXPECT_EQ(empty->getNumberOfInputChannels(), 0u);

    // The rows are the inputs, so 4 x 3 takes four channels to three and cannot be an identity or
    // trichromatic.
    const auto fourToThree
        = MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Ones(4, 3));
    ASSERT_TRUE(is<GenericMatrixColorTransform>(fourToThree));
    EXPECT_EQ(fourToThree->getNumberOfInputChannels(), 4u);
    EXPECT_EQ(fourToThree->getNumberOfOutputChannels(), 3u);

    EXPECT_TRUE(is<IdentityColorTransform>(
        MatrixColorTransform::makeFromTransformMatrix(ColorMatrix::identity())));
}

TEST(MakeFromTransformMatrix, RowAndColumnFormsMapAlike)
{
    RowMajorMatrixXf rowForm(3, 3);
    rowForm << 0.4f, 0.2f, 0.02f, 0.36f, 0.72f, 0.12f, 0.18f, 0.07f, 0.95f;
    ColorMatrix columnForm;
    // ColorMatrix multiplies a column from the left while the dynamic matrix multiplies a row from
    // the right, so the same mapping needs the transposed elements.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            columnForm(c, r) = rowForm(Eigen::Index(r), Eigen::Index(c));
    const ColorTransformPtr a = MatrixColorTransform::makeFromTransformMatrix(rowForm);
    const ColorTransformPtr b = MatrixColorTransform::makeFromTransformMatrix(columnForm);
    // Four pixels. The first three are pure red, green and blue and read out the rows of the row
    // form one by one; the last one mixes them.
    const std::vector<float> rgb = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.3f, 0.6f, 0.9f };
    std::vector<float> outA(12), outB(12);
    // A pixel range is given as its first value, the number of values per pixel and its end: 12
    // floats in steps of 3 are four pixels.
    ASSERT_TRUE(ColorTransform::apply(
        a, { rgb.data(), 3, rgb.data() + 12 }, { outA.data(), 3, outA.data() + 12 }));
    ASSERT_TRUE(ColorTransform::apply(
        b, { rgb.data(), 3, rgb.data() + 12 }, { outB.data(), 3, outB.data() + 12 }));
    EXPECT_EQ(outA, outB);
    EXPECT_FLOAT_EQ(outA[0], 0.4f); // red row of the row form
    EXPECT_FLOAT_EQ(outA[1], 0.2f);
}

TEST(MakeComposed, ChainsPreMatricesAndPost)
{
    const RowMajorMatrixXf I3 = RowMajorMatrixXf::Identity(3, 3);
    // A null pointer before or after the matrices means no transform there, and the product is
    // classified afresh, so two identities give an identity.
    EXPECT_TRUE(
        is<IdentityColorTransform>(MatrixColorTransform::makeComposed(nullptr, I3, I3, nullptr)));
    // Four outputs cannot feed the three inputs of the next matrix.
    EXPECT_FALSE(
        MatrixColorTransform::makeComposed(nullptr, RowMajorMatrixXf::Ones(3, 4), I3, nullptr));

    RowMajorMatrixXf a(2, 3), b(3, 1);
    a << 1, 2, 3, 4, 5, 6;
    b << 1, 0, -1;
    RowMajorMatrixXf pre(2, 2);
    // Swaps the two channels ahead of `a`. The sizes chain as 2 x 2, 2 x 3, 3 x 1 and 1 x 2, so
    // the whole takes two channels to two.
    pre << 0, 1, 1, 0;
    RowMajorMatrixXf post(1, 2);
    post << 2, 3;
    const auto composed
        = MatrixColorTransform::makeComposed(MatrixColorTransform::makeFromTransformMatrix(pre), a,
            b, MatrixColorTransform::makeFromTransformMatrix(post));
    ASSERT_TRUE(composed);
    EXPECT_TRUE(composed->getTransformMatrix() == pre * a * b * post);
    // Three channels from the first transform do not fit the two rows of `a`; in the next call the
    // one output of `b` does not fit a transform of two channels.
    EXPECT_FALSE(MatrixColorTransform::makeComposed(
        std::make_shared<const IdentityColorTransform>(3), a, b, nullptr));
    EXPECT_FALSE(MatrixColorTransform::makeComposed(
        nullptr, a, b, std::make_shared<const IdentityColorTransform>(2)));
}

TEST(MakeGeneric, FoldsThePreOrPostMatrixAndStaysGeneric)
{
    RowMajorMatrixXf m(2, 3);
    m << 1, 2, 3, 4, 5, 6;
    // Without a post-transform the matrix is taken over unchanged.
    const auto plain
        = GenericMatrixColorTransform::makeFromSpectral(RowMajorMatrixXf::Identity(3, 3), nullptr);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->getTransformMatrix() == RowMajorMatrixXf::Identity(3, 3));

    const auto post = MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Ones(3, 1));
    const auto fromSpectral = GenericMatrixColorTransform::makeFromSpectral(m, post);
    ASSERT_TRUE(fromSpectral);
    // Multiplying by a column of ones adds up each row, so the expected matrix holds 6 and 15.
    EXPECT_TRUE(fromSpectral->getTransformMatrix() == m * RowMajorMatrixXf::Ones(3, 1));
    // `m` gives three channels and the transform after it takes two.
    EXPECT_FALSE(GenericMatrixColorTransform::makeFromSpectral(
        m, std::make_shared<const IdentityColorTransform>(2)));

    const auto pre = MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Ones(4, 2));
    const auto toSpectral = GenericMatrixColorTransform::makeToSpectral(pre, m);
    ASSERT_TRUE(toSpectral);
    // Here the transform comes first: each of the four rows is the column sums of `m`, which are
    // 5, 7 and 9.
    EXPECT_TRUE(toSpectral->getTransformMatrix() == RowMajorMatrixXf::Ones(4, 2) * m);
    EXPECT_FALSE(GenericMatrixColorTransform::makeToSpectral(
        std::make_shared<const IdentityColorTransform>(3), m));
}

TEST(MakeSpectralToSpectral, IsAnIdentityForEqualSets)
{
    // The two sets are separate vectors, so they are equal by value, not by address.
    const auto same
        = ColorTransform::makeSpectralToSpectral(range(400, 700, 10), range(400, 700, 10));
    ASSERT_TRUE(is<IdentityColorTransform>(same));
    EXPECT_EQ(same->getNumberOfInputChannels(), 31u);
    const auto finer
        = ColorTransform::makeSpectralToSpectral(range(400, 700, 10), range(400, 700, 5));
    ASSERT_TRUE(is<SpectralResampleColorTransform>(finer));
    EXPECT_EQ(finer->getNumberOfInputChannels(), 31u);
    EXPECT_EQ(finer->getNumberOfOutputChannels(), 61u);
}

TEST(MakeSpectralToCIEXYZ, IntegratesOnAOneNanometreGrid)
{
    const auto direct = ColorTransform::makeSpectralToCIEXYZ_1931(range(360, 830, 1));
    // These wavelengths are already 1 nm apart, so a 471 x 3 matrix is enough and nothing is
    // resampled.
    ASSERT_TRUE(is<GenericMatrixColorTransform>(direct));
    EXPECT_EQ(direct->getNumberOfInputChannels(), 471u);
    EXPECT_EQ(direct->getNumberOfOutputChannels(), 3u);

    const auto resampling = ColorTransform::makeSpectralToCIEXYZ_1931(range(400, 700, 10));
    const auto spectral
        = std::dynamic_pointer_cast<const SpectralResampleColorTransform>(resampling);
    ASSERT_TRUE(spectral);
    EXPECT_EQ(spectral->getNumberOfInputChannels(), 31u);
    EXPECT_EQ(spectral->getNumberOfOutputChannels(), 3u);
    ASSERT_TRUE(spectral->getPostTransform());
    // The spectrum is first resampled to 1 nm steps within its own range, 700 - 400 + 1 = 301
    // values, and the post-transform then turns these into XYZ.
    EXPECT_EQ(spectral->getPostTransform()->getNumberOfInputChannels(), 301u);
}

TEST(MakeSpectralToCIEXYZ, OnesGiveYOneAndZerosGiveBlack)
{
    for (const VectorXf& wavelengths :
        { range(360, 830, 1), range(400, 700, 10), range(380, 780, 5) }) {
        SCOPED_TRACE(wavelengths.size());
        const auto transform = ColorTransform::makeSpectralToCIEXYZ_1931(wavelengths);
        const std::size_t n = std::size_t(wavelengths.size());
        // Two spectra one after the other: the first n values stay 1, the rest are set to 0.
        std::vector<float> spectra(2 * n, 1.0f);
        std::fill(spectra.begin() + long(n), spectra.end(), 0.0f);
        // Starts at -1, which none of the expected results equals, so an output left unwritten
        // shows up.
        std::vector<float> xyz(6, -1.0f);
        ASSERT_TRUE(ColorTransform::apply(transform, { spectra.data(), n, spectra.data() + 2 * n },
            { xyz.data(), 3, xyz.data() + 6 }));
        // The scale follows the wavelengths given: a constant spectrum of 1 has Y = 1 even when
        // the range stops at 400 and 700 nm.
        EXPECT_NEAR(xyz[1], 1.0f, 1e-5f);
        // Equal energy sits near the equal-energy white point.
        EXPECT_NEAR(xyz[0] / (xyz[0] + xyz[1] + xyz[2]), 1.0 / 3.0, 0.01);
        EXPECT_EQ(xyz[3], 0.0f);
        EXPECT_EQ(xyz[4], 0.0f);
        EXPECT_EQ(xyz[5], 0.0f);
    }
}

TEST(MakeSpectralToCIEXYZ, GivesBlackForWavelengthsTheObserverDoesNotCover)
{
    // With no observer data here, the sum that scales Y to 1 would be zero. The result has to be
    // black and not NaN, and the factory must still return a transform.
    const auto transform = ColorTransform::makeSpectralToCIEXYZ_1931(range(900, 1000, 10));
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform->getNumberOfOutputChannels(), 3u);
    const std::vector<float> spectrum(11, 1.0f);
    std::vector<float> xyz(3, -1.0f);
    ASSERT_TRUE(ColorTransform::apply(transform, { spectrum.data(), 11, spectrum.data() + 11 },
        { xyz.data(), 3, xyz.data() + 3 }));
    EXPECT_EQ(xyz, std::vector<float>(3, 0.0f));
}

TEST(MakeComposedSpectral, ResamplesOnceSkippingTheIntermediateSet)
{
    const VectorXf coarse = range(400, 700, 10), fine = range(380, 780, 5);
    const auto up = std::make_shared<const SpectralResampleColorTransform>(coarse, fine, nullptr);
    const ColorTransformPtr down
        = std::make_shared<const SpectralResampleColorTransform>(fine, coarse, nullptr);
    // The first set and the last are equal, so nothing remains to be done. Running both steps in
    // turn would differ, because going from 5 nm to 10 nm smooths the samples.
    const auto roundTrip = SpectralResampleColorTransform::makeComposed(up, down);
    ASSERT_TRUE(is<IdentityColorTransform>(roundTrip));
    EXPECT_EQ(roundTrip->getNumberOfInputChannels(), 31u);

    // This one ends at 775 nm and so starts from 80 wavelengths, not the 81 that `up` delivers;
    // the sets must match to be joined.
    const ColorTransformPtr shorter = std::make_shared<const SpectralResampleColorTransform>(
        range(380, 775, 5), coarse, nullptr);
    EXPECT_FALSE(SpectralResampleColorTransform::makeComposed(up, shorter));
    EXPECT_FALSE(SpectralResampleColorTransform::makeComposed(nullptr, down));

    const auto withPost = std::make_shared<const SpectralResampleColorTransform>(
        fine, coarse, MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Ones(31, 3)));
    const auto direct = std::dynamic_pointer_cast<const SpectralResampleColorTransform>(
        SpectralResampleColorTransform::makeComposed(up, withPost));
    ASSERT_TRUE(direct);
    // The ends are equal again, but the post-transform still has to run, so the result stays a
    // spectral transform from `coarse` to `coarse` instead of an identity.
    EXPECT_TRUE(direct->getResampler().getSourceWavelengths() == coarse);
    EXPECT_TRUE(direct->getResampler().getTargetWavelengths() == coarse);
    // Compares pointers: the composed transform shares the post-transform object and does not
    // build another.
    EXPECT_EQ(direct->getPostTransform(), withPost->getPostTransform());
    // `withPost` delivers three channels, no longer a spectrum, so its resampling cannot be merged
    // with the next one.
    EXPECT_FALSE(
        SpectralResampleColorTransform::makeComposed(withPost, down)); // first has a post-transform

    // The second transform may also be a plain matrix. Its 81 rows match the wavelengths that `up`
    // delivers, and its two columns become the outputs of the whole.
    const auto matrix = SpectralResampleColorTransform::makeComposed(
        up, MatrixColorTransform::makeFromTransformMatrix(RowMajorMatrixXf::Ones(81, 2)));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->getNumberOfOutputChannels(), 2u);
}

} // namespace
