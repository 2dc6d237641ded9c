/*
 * Checks how spectra are projected to color channels. A canonical record combines an observer or
 * custom responses with an illuminant into weighted responses, a hash and a normalization; a
 * projection spec adds a linear transform between its own channels and the canonical ones, given
 * as a matrix, by chromaticities or both. Construction does not report failure directly: a record
 * that cannot project has hash 0, and the spec built on it is invalid. Equality comes in three
 * strengths, from identical storage over same content to equivalence within a tolerance.
 */
#include <lumf/resource/SpectralProjectionSpec.h>

#include <lumf/resource/Illuminants.h>

#include "LumfLogCapture.h"

#include "ColorTransformTestTools.h"

#include <ov/color/CIEData.h>
#include <ov/color/ColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/RGBConversion.h>
#include <ov/color/StridedRange.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumf::resource;

using lumf::test::applyTo;

namespace {

// Responses and light spectrum are left empty, so the observer supplies the curves and the
// illuminant's spectrum has to come from its name.
CanonicalSpectralProjectionSpecPtr reflectanceUnderIlluminantNamed(
    const wchar_t* illuminant, CIEObserver observer = CIEObserver(CIEObserver::CIE1931_2Degree))
{
    return boost::make_shared<const CanonicalSpectralProjectionSpec>(observer,
        std::vector<float> {}, ov::SpectrumArray {}, TristimulusMethod(TristimulusMethod::Default),
        Illuminant(std::wstring(illuminant)), ov::Spectrum {}, ov::VectorXf {});
}

// Each row is a channel and each column a wavelength. The values are 0.001 * (1 + row + 2 *
// column), so the first row starts 0.001, 0.003, 0.005; small positive numbers that differ between
// the channels at each wavelength.
ov::SpectrumArray customResponses(int channels)
{
    ov::SpectrumArray responses;
    responses.wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthInterval(50.0f));
    responses.values.resize(channels, responses.wavelengths.size());
    for (Eigen::Index r = 0; r < responses.values.rows(); ++r)
        for (Eigen::Index c = 0; c < responses.values.cols(); ++c)
            responses.values(r, c) = 0.001f * static_cast<float>(1 + r + 2 * c);
    return responses;
}

} // namespace

// The default light is flat with the value 1, so weighting leaves the color matching functions
// unchanged and they can be compared exactly. Repeated calls must return the same shared record,
// and its hash must not be 0, the mark of a failed record.
TEST(CanonicalSpectralProjection, TheDefaultIsCIEXYZ)
{
    const CanonicalSpectralProjectionSpecPtr& standard
        = CanonicalSpectralProjectionSpec::getDefault();
    EXPECT_EQ(standard, CanonicalSpectralProjectionSpec::getDefault());
    EXPECT_EQ(standard->getNumChannels(), 3u);
    EXPECT_TRUE(standard->isStandardXYZ());
    const ov::SpectrumArray cmf = ov::getCIEXYZ_1931();
    EXPECT_EQ(standard->weightedResponses.wavelengths, cmf.wavelengths);
    EXPECT_EQ(standard->weightedResponses.values, cmf.values);
    EXPECT_EQ(
        *standard->getIlluminantSpectrum(), (ov::Spectrum { { 360.0f, 830.0f }, { 1.0f, 1.0f } }));
    EXPECT_NE(standard->hash, 0u);
}

TEST(CanonicalSpectralProjection, APerfectReflectorGivesTheIlluminantsWhite)
{
    // CIE 15 white points (X, Y, Z) of the CIE 1931 observer.
    struct Case {
        const wchar_t* illuminant;
        int mode;
        double x, y, z;
    };
    const Case cases[] = {
        { L"D65", 0, 0.9505, 1.0, 1.0888 }, { L"D50", 0, 0.9642, 1.0, 0.8251 },
        { L"A", 0, 1.0985, 1.0, 0.3558 },
        { L"D65", 1, 0.9505, 1.0, 1.0888 }, // on the common wavelengths
        { L"D65", 2, 0.9505, 1.0, 1.0888 }, // on a 1 nm grid
    };
    // The samples are spaced 10 nm apart, coarser than the 1 nm grid of mode 2, so the modes must
    // agree although they integrate differently.
    const ov::VectorXf wavelengths
        = ov::getRegularWavelengths(380.0f, 780.0f, ov::WavelengthInterval(10.0f));
    for (const Case& c : cases) {
        const auto canonical = reflectanceUnderIlluminantNamed(c.illuminant);
        const ov::ColorTransformPtr transform
            = canonical->makeTransformFromSpectral(wavelengths, c.mode, nullptr);
        ASSERT_TRUE(transform);
        // A perfect reflector has the value 1 at each wavelength, so the result is the color of
        // the light itself.
        const std::vector<float> white = applyTo(
            transform, std::vector<float>(static_cast<std::size_t>(wavelengths.size()), 1.0f));
        EXPECT_NEAR(white[0], c.x, 2e-3) << c.mode;
        // Y is held to a far tighter tolerance than X and Z, because the normalization fixes it at
        // 1, while the other two carry the error of the sampling.
        EXPECT_NEAR(white[1], c.y, 1e-6) << c.mode;
        EXPECT_NEAR(white[2], c.z, 2e-3) << c.mode;
    }

    // A target that does not take the three canonical values gives no transform.
    const auto fourChannels = std::make_shared<const ov::IdentityColorTransform>(4);
    for (const int mode : { 0, 1 })
        EXPECT_FALSE(reflectanceUnderIlluminantNamed(L"D65")->makeTransformFromSpectral(
            wavelengths, mode, fourChannels))
            << mode;
}

// Three ways to fail: no responses at all, a tristimulus method without any light, and three
// normalization targets for two channels. The constructors still return an object, so callers have
// to test the hash or isValid.
TEST(CanonicalSpectralProjection, RecordsThatCannotProjectFailToInitialize)
{
    const auto noResponses = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        ov::SpectrumArray {}, ov::Spectrum {}, ov::VectorXf {});
    const auto methodWithoutLight = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(CIEObserver::CIE1931_2Degree), std::vector<float> {}, ov::SpectrumArray {},
        TristimulusMethod(TristimulusMethod::Default), Illuminant(), ov::Spectrum {},
        ov::VectorXf {});
    ov::VectorXf threeTargets(3);
    threeTargets << 1.0f, 1.0f, 1.0f;
    const auto normalizationTooLong = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        customResponses(2), ov::Spectrum {}, threeTargets);
    for (const auto& canonical : { noResponses, methodWithoutLight, normalizationTooLong }) {
        EXPECT_EQ(canonical->hash, 0u);
        EXPECT_EQ(canonical->weightedResponses.values.rows(), 0);
        EXPECT_FALSE(SpectralProjectionSpec(canonical, nullptr).isValid());
    }
    // The counterpart with a usable record shows that the null transform is not what makes the
    // specs above invalid.
    EXPECT_TRUE(SpectralProjectionSpec(reflectanceUnderIlluminantNamed(L"D65"), nullptr).isValid());
}

// A name that is not known falls back to the spectrum passed along. With the D65 spectrum under
// the name "Lamp" the weighted responses must equal those of the named D65 exactly.
TEST(CanonicalSpectralProjection, AnUnknownIlluminantUsesTheLightSpectrum)
{
    ov::Spectrum light;
    getIlluminantSpectrum(Illuminant(Illuminant::D65), {}, light);
    const CanonicalSpectralProjectionSpec byName(CIEObserver(CIEObserver::CIE1931_2Degree), {},
        ov::SpectrumArray {}, TristimulusMethod(TristimulusMethod::Default),
        Illuminant(Illuminant::D65), ov::Spectrum {}, ov::VectorXf {});
    const CanonicalSpectralProjectionSpec byLight(CIEObserver(CIEObserver::CIE1931_2Degree), {},
        ov::SpectrumArray {}, TristimulusMethod(TristimulusMethod::Default),
        Illuminant(std::wstring(L"Lamp")), light, ov::VectorXf {});
    EXPECT_EQ(byLight.weightedResponses.values, byName.weightedResponses.values);

    // Without a method the light is not used: the responses stay unweighted.
    const CanonicalSpectralProjectionSpec unused(customResponses(3), ov::Spectrum {}, {});
    // Same responses as the record above, with a light added but neither method nor illuminant
    // set.
    CanonicalSpectralProjectionSpec withLight(CIEObserver(), {}, customResponses(3),
        TristimulusMethod(), Illuminant(), light, ov::VectorXf {});
    EXPECT_EQ(withLight.weightedResponses.values, unused.weightedResponses.values);
    EXPECT_EQ(withLight.weightedResponses.values, customResponses(3).values);
}

TEST(CanonicalSpectralProjection, IntegrationMatricesAreNormalized)
{
    MatrixXdR integration(4, 3);
    // The columns are the channels, and they sum to 13, 16 and 19. The checks below compare these
    // sums before and after scaling.
    integration << 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1;
    const auto whiteTargets = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(CIEObserver::CIE1931_2Degree), std::vector<float> {},
        TristimulusMethod(TristimulusMethod::Default), Illuminant(Illuminant::D65),
        ov::Chromaticity { 0.3127f, 0.3290f });
    ASSERT_EQ(whiteTargets->illuminantNormalization.size(), 3);
    // The white chromaticity (x, y) becomes XYZ with Y = 1: x / y is about 0.9505 and (1 - x - y)
    // / y about 1.0891.
    EXPECT_FLOAT_EQ(whiteTargets->illuminantNormalization[0], 0.3127f / 0.3290f);
    EXPECT_FLOAT_EQ(whiteTargets->illuminantNormalization[2], (1.0f - 0.3127f - 0.3290f) / 0.3290f);
    // With targets set, each column must sum to its own target, so the first goes from 13 to about
    // 0.9505.
    const Eigen::RowVectorXd targeted
        = whiteTargets->normalizeIntegrationMatrix(integration).colwise().sum();
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(targeted[j], whiteTargets->illuminantNormalization[j], 1e-6);

    // Without white targets the standard record makes the Y column sum to 1, here from 16, the
    // condition for a perfect reflector to have Y = 1.
    const MatrixXdR perfectReflectorY
        = CanonicalSpectralProjectionSpec::getDefault()->normalizeIntegrationMatrix(integration);
    EXPECT_NEAR(perfectReflectorY.col(1).sum(), 1.0, 1e-12);

    const CanonicalSpectralProjectionSpec twoChannels(customResponses(2), ov::Spectrum {}, {});
    // Two channels have no Y to refer to, so the sum over the whole matrix becomes the channel
    // count: 13 + 16 = 29 is scaled to 2, a mean column sum of 1.
    const MatrixXdR averaged = twoChannels.normalizeIntegrationMatrix(integration.leftCols(2));
    EXPECT_NEAR(averaged.sum(), 2.0, 1e-12);
}

// isIdentical compares what is stored, describesSame what it means, and isEquivalent allows small
// numeric differences. The pairs below are chosen so that the levels give different answers.
TEST(CanonicalSpectralProjection, ComparisonLevels)
{
    const auto a = reflectanceUnderIlluminantNamed(L"D65");
    const auto b = reflectanceUnderIlluminantNamed(L"D65");
    EXPECT_EQ(a->hash, b->hash);
    EXPECT_TRUE(a->isIdentical(*b));
    EXPECT_NE(a->hash, reflectanceUnderIlluminantNamed(L"D50")->hash);
    EXPECT_FALSE(a->isEquivalent(*reflectanceUnderIlluminantNamed(L"D50")));
    EXPECT_FALSE(a->isEquivalent(
        *reflectanceUnderIlluminantNamed(L"D65", CIEObserver(CIEObserver::CIE1960_10Degree))));

    // No method counts as "Default" under E: the same content, stored differently.
    const auto underE = reflectanceUnderIlluminantNamed(L"E");
    const auto& standard = *CanonicalSpectralProjectionSpec::getDefault();
    EXPECT_TRUE(underE->describesSame(standard));
    EXPECT_TRUE(underE->isEquivalent(standard));
    EXPECT_FALSE(underE->isIdentical(standard));

    // Responses one float step apart: equal after quantisation only.
    ov::SpectrumArray shifted = customResponses(3);
    shifted.values(0, 0) = std::nextafter(shifted.values(0, 0), 1.0f);
    const CanonicalSpectralProjectionSpec original(customResponses(3), ov::Spectrum {}, {});
    const CanonicalSpectralProjectionSpec nudged(shifted, ov::Spectrum {}, {});
    // The hash is taken from quantised values, so equal hashes do not prove equal records. Code
    // that needs exact equality has to call isIdentical or describesSame.
    EXPECT_EQ(original.hash, nudged.hash);
    EXPECT_TRUE(original.isEquivalent(nudged));
    EXPECT_FALSE(original.describesSame(nudged));
    EXPECT_FALSE(original.isIdentical(nudged));
}

TEST(SpectralProjection, SrgbEqualEnergyMapsToXYZAndBack)
{
    const SpectralProjectionSpecPtr& srgb = SpectralProjectionSpec::sRGB_EqualEnergy();
    // Repeated calls share one object, so it can be compared by pointer.
    EXPECT_EQ(srgb, SpectralProjectionSpec::sRGB_EqualEnergy());
    ASSERT_TRUE(srgb->isValid());
    EXPECT_TRUE(srgb->hasChromaticities());
    // Row vectors: row 0 is the XYZ of the red primary.
    const ov::RowMajorMatrixXf toXyz = srgb->linearTransform->getTransformMatrix();
    const float red[] = { 0.4969210f, 0.2562249f, 0.0232932f };
    const float blue[] = { 0.1639893f, 0.0655957f, 0.8636769f };
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(toXyz(0, c), red[c], 1e-5f);
        EXPECT_NEAR(toXyz(2, c), blue[c], 1e-5f);
    }
    // Colors are row vectors, so the transform applied first stands on the left: to XYZ, then
    // back.
    const ov::RowMajorMatrixXf roundTrip = toXyz * srgb->inverseTransform->getTransformMatrix();
    EXPECT_TRUE(roundTrip.isApprox(ov::RowMajorMatrixXf::Identity(3, 3), 1e-5f));

    const SpectralProjectionSpecPtr& xyz = SpectralProjectionSpec::XYZ();
    EXPECT_TRUE(xyz->linearTransform->isIdentityTransform());
    EXPECT_TRUE(xyz->isValid());
    EXPECT_FALSE(xyz->isEquivalent(*srgb));
}

// When a matrix and chromaticities are both given, they are compared. A small deviation keeps the
// matrix; otherwise it is replaced by one computed from the chromaticities, with a warning unless
// the rounded white point is the reason.
TEST(SpectralProjection, AnInconsistentMatrixGivesWayToTheChromaticities)
{
    const ov::ColorSpace srgb = ov::ColorSpace::sRGB_D65();
    struct Case {
        float redShift; // of the red primary's x behind the given matrix
        ov::Chromaticity white;
        bool matrixKept;
        bool warned;
    };
    const Case cases[] = {
        { 1e-5f, srgb.whitePoint, true, false },
        { 6e-5f, srgb.whitePoint, false, true },
        // A white point of four decimals of 1/3: the chromaticities decide, silently.
        { 1e-5f, { 0.3333f, 0.3333f }, false, false },
    };
    for (const Case& c : cases) {
        // Only the matrix is built from the shifted primary. The constructor below gets the
        // unshifted ones, so the shift is exactly the disagreement between the two.
        ov::Primaries shifted = srgb.primaries;
        shifted[0][0] += c.redShift;
        const ov::MatrixColorTransformPtr given = ov::MatrixColorTransform::makeFromTransformMatrix(
            ov::conversion_to_XYZ(shifted, c.white));
        // The capture must exist before the projection, because the warning is written during
        // construction. A new one for each case keeps the lines of different cases apart.
        LumfLogCapture log;
        const SpectralProjectionSpec projection(CanonicalSpectralProjectionSpec::getDefault(),
            srgb.primaries[0], srgb.primaries[1], srgb.primaries[2], c.white, given);
        EXPECT_TRUE(projection.isValid());
        // Compares with the transform that was passed in, so a recomputed matrix with nearly the
        // same numbers does not count as kept.
        EXPECT_EQ(projection.linearTransform == given, c.matrixKept) << c.redShift;
        if (!c.matrixKept) {
            ov::ColorMatrix m;
            ASSERT_TRUE(projection.linearTransform->getTrichromaticMatrix(m));
            // The replacement must come from the unshifted primaries and equal the direct
            // conversion exactly, with no trace of the given matrix.
            EXPECT_EQ(m, ov::conversion_to_XYZ(srgb.primaries, c.white));
        }
        const std::vector<std::wstring> expectedLines = c.warned
            ? std::vector<std::wstring> { L"XYZ color matrix of Lumf color spec inconsistent with "
                                          L"chromaticity specification. Ignored." }
            : std::vector<std::wstring> {};
        EXPECT_EQ(log.lines(), expectedLines) << c.redShift;
    }
}

TEST(SpectralProjection, InvalidTransformsAndChromaticities)
{
    const auto standard = CanonicalSpectralProjectionSpec::getDefault();
    // A zero matrix has no inverse. The spec then keeps a null inverse and gives no transform from
    // wavelengths, so callers have to check for both.
    const SpectralProjectionSpec singular(
        standard, ov::MatrixColorTransform::makeFromTransformMatrix(ov::ColorMatrix::zero()));
    EXPECT_FALSE(singular.inverseTransform);
    EXPECT_FALSE(singular.isValid());
    EXPECT_FALSE(singular.makeTransformFromWavelengths(standard->weightedResponses.wavelengths));

    // Chromaticities need three channels.
    const auto twoChannels = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        customResponses(2), ov::Spectrum {}, ov::VectorXf {});
    const ov::ColorSpace srgb = ov::ColorSpace::sRGB_D65();
    // Red, green and blue primaries cannot describe two channels. They are dropped, and the spec
    // becomes invalid instead of falling back to the identity.
    SpectralProjectionSpec mismatched(twoChannels, srgb.primaries[0], srgb.primaries[1],
        srgb.primaries[2], srgb.whitePoint, nullptr);
    EXPECT_FALSE(mismatched.hasChromaticities());
    EXPECT_FALSE(mismatched.isValid());

    // A 3 × 3 transform on two channels does not fit; none gives an identity.
    EXPECT_FALSE(SpectralProjectionSpec(twoChannels,
        ov::MatrixColorTransform::makeFromTransformMatrix(TrichromaticSpace::sRGB_D65().rgbToXyz))
                     .isValid());
    // A null transform alone is allowed and stands for the identity, sized to the two channels of
    // the canonical record.
    const SpectralProjectionSpec identity(twoChannels, nullptr);
    EXPECT_TRUE(identity.isValid());
    EXPECT_TRUE(identity.linearTransform->isIdentityTransform());
    EXPECT_EQ(identity.linearTransform->getNumberOfInputChannels(), 2u);

    // A null canonical record gives an invalid projection, not a crash.
    EXPECT_FALSE(SpectralProjectionSpec(nullptr, nullptr).isValid());
}

TEST(SpectralProjection, ChromaticitiesWithinToleranceAreEquivalent)
{
    const auto standard = CanonicalSpectralProjectionSpec::getDefault();
    const ov::ColorSpace srgb = ov::ColorSpace::sRGB_D65();
    // Only the x of the green primary varies. A null transform means the matrix is derived from
    // the chromaticities, so both change together.
    auto withGreenX = [&](float greenX, const ov::MatrixColorTransformPtr& transform) {
        return SpectralProjectionSpec(standard, srgb.primaries[0], { greenX, srgb.primaries[1][1] },
            srgb.primaries[2], srgb.whitePoint, transform);
    };
    const SpectralProjectionSpec a = withGreenX(0.30f, nullptr);
    // 0.30004 differs by 4e-5 and still counts as equivalent, while 0.3001 differs by 1e-4 and
    // does not. The tolerance applies to isEquivalent only; the other two comparisons see the
    // difference.
    const SpectralProjectionSpec near = withGreenX(0.30004f, nullptr);
    const SpectralProjectionSpec far = withGreenX(0.3001f, nullptr);
    EXPECT_TRUE(a.isEquivalent(near));
    EXPECT_FALSE(a.isIdentical(near));
    EXPECT_FALSE(a.describesSame(near));
    EXPECT_FALSE(a.isEquivalent(far));
    EXPECT_TRUE(a.isIdentical(withGreenX(0.30f, nullptr)));

    // Without chromaticities the matrices decide, within 1e-5 relative.
    const ov::ColorMatrix m = TrichromaticSpace::sRGB_D65().rgbToXyz;
    const auto byMatrix = SpectralProjectionSpec::fromTransformMatrix(m);
    // Scaling by 1.000001 is a relative change of 1e-6, below the limit, and 1.0001 is 1e-4, above
    // it.
    EXPECT_TRUE(
        byMatrix->isEquivalent(*SpectralProjectionSpec::fromTransformMatrix(m * 1.000001f)));
    EXPECT_FALSE(byMatrix->isEquivalent(*SpectralProjectionSpec::fromTransformMatrix(m * 1.0001f)));
    EXPECT_TRUE(byMatrix->describesSame(*SpectralProjectionSpec::fromTransformMatrix(m)));
    // Chromaticities on one side only: both transforms must agree.
    EXPECT_TRUE(byMatrix->isEquivalent(
        *SpectralProjectionSpec::fromTrichromaticSpace(TrichromaticSpace::sRGB_D65(), false)));
}
