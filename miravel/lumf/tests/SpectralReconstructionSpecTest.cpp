/*
 * Checks how basis spectra and direct transforms are derived from a canonical projection, and how
 * the resulting spec is looked up, edited and compared. derive() takes a projection, optional
 * example spectra and an integer kind; the tests then multiply its basis by an integration matrix
 * rebuilt from the same projection to see whether values survive the trip to spectra and back.
 * Colours are row vectors throughout, so transforms apply from left to right. Other tests build
 * small specs by hand, where constant bases and scaled identities make it visible which entry was
 * kept, replaced or refused.
 */
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <lumf/resource/SpectralProjectionSpec.h>

#include <ov/color/CIEData.h>
#include <ov/color/ColorTransform.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

using namespace lumf::resource;

namespace {

// Leaves responses and light spectrum empty, so the projection is defined by observer and
// illuminant alone.
CanonicalSpectralProjectionSpecPtr reflectanceUnder(Illuminant illuminant, CIEObserver observer)
{
    return boost::make_shared<const CanonicalSpectralProjectionSpec>(observer,
        std::vector<float> {}, ov::SpectrumArray {}, TristimulusMethod(TristimulusMethod::Default),
        illuminant, ov::Spectrum {}, ov::VectorXf {});
}

const CIEObserver cie1931(CIEObserver::CIE1931_2Degree);
const CIEObserver cie1964(CIEObserver::CIE1960_10Degree);

// The factor can be read back at element (0, 0), which lets the tests tell stored transforms
// apart.
ov::MatrixColorTransformPtr scaled(float factor)
{
    return ov::MatrixColorTransform::makeFromTransformMatrix(ov::ColorMatrix::identity() * factor);
}

// 400 to 700 in steps of 100 gives four wavelengths, matching the 3x4 matrix: three channels, one
// per row. Every sample has the same value, so two bases differ exactly when their values do.
SpectralReconstructionSpec basisOf(float value, bool provisional)
{
    ov::SpectrumArray basis;
    basis.wavelengths = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthInterval(100.0f));
    basis.values = ov::RowMajorMatrixXf::Constant(3, 4, value);
    return SpectralReconstructionSpec(basis, provisional);
}

} // namespace

TEST(SpectralReconstruction, SharedInstances)
{
    const auto empty = SpectralReconstructionSpec::getEmpty();
    // Compares pointers: repeated calls must hand out one shared object, not equal copies.
    EXPECT_EQ(empty, SpectralReconstructionSpec::getEmpty());
    EXPECT_EQ(empty->basisSpectra.wavelengths.size(), 0);
    EXPECT_EQ(empty->basisSpectra.values.rows(), 0);
    EXPECT_TRUE(empty->directTransforms.empty());
    EXPECT_FALSE(empty->isProvisional);

    // The CIE 1931 tables (5 nm) and the 10 nm default grid meet on 380 ... 730 nm in 5 nm.
    const auto standard = SpectralReconstructionSpec::getForDefaultProjection();
    EXPECT_EQ(standard, SpectralReconstructionSpec::getForDefaultProjection());
    EXPECT_TRUE(standard->isProvisional);
    EXPECT_TRUE(standard->directTransforms.empty());
    EXPECT_EQ(standard->basisSpectra.values.rows(), 3);
    EXPECT_EQ(standard->basisSpectra.wavelengths,
        ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval(5.0f)));
    // (730 - 380) / 5 + 1 = 71, with both ends included.
    EXPECT_EQ(standard->basisSpectra.wavelengths.size(), 71);
}

TEST(SpectralReconstruction, ReconstructedSpectraProjectBackOntoTheirValues)
{
    // Over the target's reflectances, with D65 and explicit example spectra.
    const auto canonical = reflectanceUnder(Illuminant(Illuminant::D65), cie1931);
    const auto reconstruction
        = SpectralReconstructionSpec::derive(canonical, ov::getTintboardClassic(), 0);
    EXPECT_FALSE(reconstruction->isProvisional);
    const ov::VectorXf& wavelengths = reconstruction->basisSpectra.wavelengths;
    const auto toSpectra = reconstruction->makeTransformToSpectral(wavelengths, nullptr);
    const auto toValues = canonical->makeTransformFromWavelengths(wavelengths, nullptr);
    ASSERT_TRUE(toSpectra && toValues);
    // A 3xN matrix to spectra times an Nx3 matrix back to values gives 3x3, which should be the
    // identity. The cast is needed because the transform from wavelengths is returned through a
    // more general pointer type that does not offer the matrix.
    const ov::RowMajorMatrixXf roundTrip = toSpectra->getTransformMatrix()
        * std::static_pointer_cast<const ov::MatrixColorTransform>(toValues)->getTransformMatrix();
    // isApprox is relative to the matrix norm, not to single entries: for the 3x3 identity, with
    // norm √3, the whole difference may reach about 1.7e-4.
    EXPECT_TRUE(roundTrip.isApprox(ov::RowMajorMatrixXf::Identity(3, 3), 1e-4f)) << roundTrip;
}

TEST(SpectralReconstruction, ARankDeficientBasisIsScaledToTheChannelCount)
{
    // The third response is the sum of the others: the estimate cannot
    // reproduce every channel, and only the scaling keeps Σ R·F at 3.
    ov::SpectrumArray responses;
    responses.wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthInterval(50.0f));
    responses.values.resize(3, responses.wavelengths.size());
    responses.values.row(0) << 0.1f, 0.5f, 1.0f, 0.6f, 0.2f, 0.1f, 0.0f;
    responses.values.row(1) << 0.0f, 0.1f, 0.2f, 0.5f, 1.0f, 0.7f, 0.3f;
    // Makes the rank two although there are three channels. At 450, for example, the rows hold
    // 0.5, 0.1 and 0.6.
    responses.values.row(2) = responses.values.row(0) + responses.values.row(1);
    const auto canonical = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responses, ov::Spectrum {}, ov::VectorXf {});
    const auto reconstruction
        = SpectralReconstructionSpec::derive(canonical, ov::getTintboardClassic(), 0);
    const ov::SpectrumArray& basis = reconstruction->basisSpectra;
    ASSERT_EQ(basis.values.rows(), 3);
    // Rebuilds the Nx3 integration matrix on the wavelengths of the basis, so the check does not
    // rely on a matrix kept by derive(). The cast to double keeps rounding in the product well
    // below the 1e-5 tolerance used for the sum.
    const MatrixXdR integration
        = canonical->normalizeIntegrationMatrix(ov::rectangularIntegrationMatrix(
            ov::resampled(canonical->weightedResponses, basis.wavelengths), false)
                                                    .cast<double>());
    const MatrixXdR roundTrip = basis.values.cast<double>() * integration;
    // The failed match is intended: it proves that the example really is deficient. The nine
    // entries of an identity also sum to 3, so without this line the sum check could pass for an
    // ordinary basis.
    EXPECT_FALSE(roundTrip.isApprox(MatrixXdR::Identity(3, 3), 1e-3)) << roundTrip;
    EXPECT_NEAR(roundTrip.sum(), 3.0, 1e-5);
    // Three responses without a standard observer still get a transform to XYZ.
    EXPECT_TRUE(reconstruction->findDirectTransform(CanonicalSpectralProjectionSpec::getDefault()));
}

TEST(SpectralReconstruction, TrichromaticProjectionsGetADirectTransformToXYZ)
{
    const auto tenDegreeD65 = reflectanceUnder(Illuminant(Illuminant::D65), cie1964);
    // No example spectra are passed here, and with kind 1 this yields a basis marked as
    // provisional.
    const auto reconstruction = SpectralReconstructionSpec::derive(tenDegreeD65, {}, 1);
    EXPECT_TRUE(reconstruction->isProvisional);
    ASSERT_EQ(reconstruction->directTransforms.size(), 1u);
    // Found under any equivalent record of the default projection.
    const auto toXYZ
        = reconstruction->findDirectTransform(CanonicalSpectralProjectionSpec::makeForObserver(0));
    ASSERT_TRUE(toXYZ);
    EXPECT_EQ(toXYZ, reconstruction->directTransforms.begin()->second);
    EXPECT_EQ(reconstruction->directTransforms.begin()->first,
        CanonicalSpectralProjectionSpec::getDefault());
    // A mean of 1/3 over nine entries is a total of 3, so the input (1, 1, 1) maps to XYZ
    // components that sum to 3.
    EXPECT_NEAR(toXYZ->getTransformMatrix().mean(), 0.333333f, 1e-6f);
    EXPECT_TRUE(reconstruction->matchesChannelCount(3));

    // Under D65 the white of D65 is the equal-energy white of XYZ.
    const auto d65 = reflectanceUnder(Illuminant(Illuminant::D65), cie1931);
    const auto adapted = SpectralReconstructionSpec::derive(d65, {}, 1)
                             ->findDirectTransform(CanonicalSpectralProjectionSpec::getDefault());
    ASSERT_TRUE(adapted);
    Eigen::RowVector3f d65White(0.9505f, 1.0f, 1.0888f);
    // Only ratios to the middle component are checked, so the overall scale of the transform does
    // not matter. Equal components, within 1%, mean that the white of D65 has landed on the
    // equal-energy white.
    const Eigen::RowVector3f white = d65White * adapted->getTransformMatrix();
    EXPECT_NEAR(white[0] / white[1], 1.0f, 0.01f) << white;
    EXPECT_NEAR(white[2] / white[1], 1.0f, 0.01f) << white;

    // With normalisation targets w: w · R · F averages w, and w maps to a sum of 3.
    const auto normalized = boost::make_shared<const CanonicalSpectralProjectionSpec>(cie1931,
        std::vector<float> {}, TristimulusMethod(TristimulusMethod::Default),
        Illuminant(Illuminant::D65), ov::Chromaticity { 0.3127f, 0.3290f });
    const auto withTargets = SpectralReconstructionSpec::derive(normalized, {}, 1);
    const ov::VectorXf& w = normalized->illuminantNormalization;
    const MatrixXdR integration
        = normalized->normalizeIntegrationMatrix(ov::rectangularIntegrationMatrix(
            ov::resampled(normalized->weightedResponses, withTargets->basisSpectra.wavelengths),
            false)
                                                     .cast<double>());
    // w is a column vector and is transposed to enter from the left; t is then the row of values
    // that w returns as after the trip through spectra.
    const Eigen::RowVectorXd t = w.cast<double>().transpose()
        * withTargets->basisSpectra.values.cast<double>() * integration;
    // Only the mean of the three ratios t/w has to be 1; a single channel may deviate. Transposing
    // t first gives both operands the same shape for the division by elements.
    EXPECT_NEAR((t.transpose().array() / w.cast<double>().array()).mean(), 1.0, 1e-5);
    const auto whiteToXYZ
        = withTargets->findDirectTransform(CanonicalSpectralProjectionSpec::getDefault());
    ASSERT_TRUE(whiteToXYZ);
    // Generalises the earlier check of the mean: for w = (1, 1, 1) this sum is simply the total of
    // all matrix entries, again 3.
    EXPECT_NEAR((w.transpose() * whiteToXYZ->getTransformMatrix()).sum(), 3.0f, 1e-5f);
}

// A default-constructed projection offers nothing to derive from, whatever the examples and the
// kind. The result is still an object, with an empty basis, and asking it for a transform to
// spectra gives null. The provisional flag is set even so for kind 1 without examples, but not for
// kind 2 or once examples are given.
TEST(SpectralReconstruction, NothingToReconstructFrom)
{
    const auto invalid = boost::make_shared<const CanonicalSpectralProjectionSpec>();
    struct Case {
        int kind;
        bool examples;
        bool provisional;
    };
    for (const Case c :
        { Case { 1, false, true }, Case { 2, false, false }, Case { 1, true, false } }) {
        const auto reconstruction = SpectralReconstructionSpec::derive(
            invalid, c.examples ? ov::getTintboardClassic() : ov::SpectrumArray {}, c.kind);
        EXPECT_EQ(reconstruction->basisSpectra.values.rows(), 0);
        EXPECT_TRUE(reconstruction->directTransforms.empty());
        EXPECT_EQ(reconstruction->isProvisional, c.provisional) << c.kind << c.examples;
        EXPECT_FALSE(
            reconstruction->makeTransformToSpectral(ov::getCIEXYZ_1931().wavelengths, nullptr));
    }
}

TEST(SpectralReconstruction, DirectTransformsUnderEquivalentKeys)
{
    SpectralReconstructionSpec reconstruction = basisOf(1.0f, false);
    const auto first = CanonicalSpectralProjectionSpec::makeForObserver(0);
    const auto equivalent = CanonicalSpectralProjectionSpec::makeForObserver(0);
    // The last argument decides about overwriting. With false an existing entry under an
    // equivalent key wins, so the factor stays 2 and 3 is dropped; with true the transform is
    // replaced by 4, while the map still holds a single entry.
    reconstruction.addDirectTransform(first, scaled(2.0f), false);
    reconstruction.addDirectTransform(equivalent, scaled(3.0f), false);
    EXPECT_EQ(reconstruction.findDirectTransform(equivalent)->getTransformMatrix()(0, 0), 2.0f);
    reconstruction.addDirectTransform(equivalent, scaled(4.0f), true);
    ASSERT_EQ(reconstruction.directTransforms.size(), 1u);
    EXPECT_EQ(reconstruction.directTransforms.begin()->first, first); // the key is kept
    EXPECT_EQ(reconstruction.findDirectTransform(first)->getTransformMatrix()(0, 0), 4.0f);

    // A null transform or a null key is ignored even when overwriting is allowed. The size
    // therefore stays at 1, and looking up either key finds nothing.
    reconstruction.addDirectTransform(
        reflectanceUnder(Illuminant(Illuminant::A), cie1931), nullptr, true);
    reconstruction.addDirectTransform(nullptr, scaled(5.0f), true);
    EXPECT_EQ(reconstruction.directTransforms.size(), 1u);
    EXPECT_FALSE(
        reconstruction.findDirectTransform(reflectanceUnder(Illuminant(Illuminant::A), cie1931)));
    EXPECT_FALSE(reconstruction.findDirectTransform(nullptr));
}

TEST(SpectralReconstruction, ChannelCountsAndTransformsToSpectra)
{
    SpectralReconstructionSpec reconstruction = basisOf(1.0f, false);
    EXPECT_TRUE(reconstruction.matchesChannelCount(3));
    EXPECT_FALSE(reconstruction.matchesChannelCount(4));

    SpectralReconstructionSpec noBasis(ov::SpectrumArray {}, false);
    // Without a basis there are no rows to count, so the channel count has to come from the stored
    // direct transform, here 4.
    noBasis.addDirectTransform(CanonicalSpectralProjectionSpec::getDefault(),
        std::make_shared<const ov::IdentityColorTransform>(4), true);
    EXPECT_TRUE(noBasis.matchesChannelCount(4));
    EXPECT_FALSE(noBasis.matchesChannelCount(3));

    // The basis as a transform to spectra, after a pre-transform of matching outputs only.
    const ov::VectorXf wavelengths = reconstruction.basisSpectra.wavelengths;
    EXPECT_TRUE(reconstruction.makeTransformToSpectral(wavelengths, scaled(2.0f)));
    // Four outputs cannot feed a basis of three rows, so the result is null instead of a transform
    // with mismatched sizes.
    EXPECT_FALSE(reconstruction.makeTransformToSpectral(
        wavelengths, std::make_shared<const ov::IdentityColorTransform>(4)));
    const auto toSpectra = reconstruction.makeTransformToSpectral(wavelengths, scaled(2.0f));
    // Twice the identity times a 3x4 matrix of ones gives 2 everywhere. The wavelengths requested
    // are those of the basis itself, so resampling plays no part in the result.
    EXPECT_TRUE(
        toSpectra->getTransformMatrix().isApprox(ov::RowMajorMatrixXf::Constant(3, 4, 2.0f)));
}

TEST(SpectralReconstruction, ComparisonLevels)
{
    // Provisional or empty bases on both sides count as equal.
    EXPECT_TRUE(basisOf(1.0f, true).describesSame(basisOf(2.0f, true)));
    // One side is provisional and the other empty, and even the stricter isIdentical accepts the
    // pair.
    EXPECT_TRUE(
        basisOf(1.0f, true).isIdentical(SpectralReconstructionSpec(ov::SpectrumArray {}, false)));
    // One provisional side is not enough: a final basis still has to be matched by the other.
    EXPECT_FALSE(basisOf(1.0f, false).describesSame(basisOf(2.0f, true)));
    EXPECT_TRUE(basisOf(1.0f, false).isIdentical(basisOf(1.0f, false)));

    // Keys that describe the same projection but are stored differently.
    const auto underE = reflectanceUnder(Illuminant(Illuminant::E), cie1931);
    SpectralReconstructionSpec a = basisOf(1.0f, false);
    SpectralReconstructionSpec b = basisOf(1.0f, false);
    a.addDirectTransform(CanonicalSpectralProjectionSpec::getDefault(), scaled(2.0f), true);
    b.addDirectTransform(underE, scaled(2.0f), true);
    EXPECT_TRUE(a.describesSame(b));
    EXPECT_FALSE(a.isIdentical(b));

    SpectralReconstructionSpec c = basisOf(1.0f, false);
    c.addDirectTransform(CanonicalSpectralProjectionSpec::getDefault(), scaled(2.5f), true);
    // The bases and keys agree here, so the difference comes from the transform alone, 2 against
    // 2.5. The next check covers a transform that exists on one side only.
    EXPECT_FALSE(a.describesSame(c));
    EXPECT_FALSE(a.describesSame(basisOf(1.0f, false)));
}
