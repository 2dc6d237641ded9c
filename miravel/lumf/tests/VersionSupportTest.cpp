/*
 * Pins down which spectral projections and reconstructions an older format version can express,
 * and the exact wide text returned as the reason. Helpers build synthetic channel responses and
 * scaled identity matrices. The first test puts them into a table of projections asked about
 * version 1.5; the second adds direct transforms to reconstructions and asks about 1.9. Answer and
 * reason are compared separately, because a projection may be supported and still give a reason.
 */
#include <lumf/LumfVersion.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

using lumf::LumfVersion;
using namespace lumf::resource;

namespace {

// Each channel peaks at its own wavelength: the samples lie at 400, 500, 600 and 700, and row c
// holds 0.5 in column c and 0.01 elsewhere. With four columns, `channels` must not exceed 4, or
// the peak is written outside the matrix.
ov::SpectrumArray responses(int channels)
{
    ov::SpectrumArray array;
    array.wavelengths = ov::VectorXf::LinSpaced(4, 400.0f, 700.0f);
    array.values = ov::RowMajorMatrixXf::Constant(channels, 4, 0.01f);
    for (int c = 0; c < channels; ++c)
        array.values(c, c) = 0.5f;
    return array;
}

// A scale of 1 yields the identity, which the cases below tell apart from a real transform such as
// scale 2.
ov::MatrixColorTransformPtr matrixOf(int channels, float scale)
{
    return ov::MatrixColorTransform::makeFromTransformMatrix(
        ov::RowMajorMatrixXf(ov::RowMajorMatrixXf::Identity(channels, channels) * scale));
}

const wchar_t* const parametersReason
    = L"Lumf 1.5 does not support CIE-observer-specific parameters.";
const wchar_t* const normalizationReason
    = L"Lumf 1.5 does not support explicit specification of illuminant normalization (as used "
      L"for reflectance specs with CIE observer).";
const wchar_t* const matrixReason = L"Lumf 1.5 requires the given linear transform to be "
                                    L"specified via chromaticities rather than via matrix.";
const wchar_t* const channelsReason
    = L"Lumf 1.5 does not support linear transforms for non-trichromatic color spaces.";

} // namespace

TEST(VersionSupport, ProjectionsAndTheirReasons)
{
    const auto withParameters = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(CIEObserver::CIE1931_2Degree), std::vector<float> { 1.0f },
        ov::SpectrumArray {}, TristimulusMethod(), Illuminant(), ov::Spectrum {}, ov::VectorXf {});
    // Differs from `custom3` only in its last argument, three ones instead of an empty vector, so
    // that argument alone brings out the normalization reason.
    const auto normalized = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responses(3), ov::Spectrum {}, ov::VectorXf::Ones(3));
    const auto custom3 = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responses(3), ov::Spectrum {}, ov::VectorXf {});
    const auto custom2 = boost::make_shared<const CanonicalSpectralProjectionSpec>(
        responses(2), ov::Spectrum {}, ov::VectorXf {});

    struct Case {
        const char* name;
        SpectralProjectionSpecPtr projection;
        bool supported;
        const wchar_t* reason;
    };
    // Neighbouring cases isolate one condition each. Two channels pass with the identity but fail
    // with scale 2, and that same scale on three channels fails for the matrix instead.
    // "normalization" is the case that is supported and has a reason too.
    const Case cases[] = {
        { "parameters", SpectralProjectionSpec::create(withParameters, nullptr), false,
            parametersReason },
        { "normalization", SpectralProjectionSpec::create(normalized, nullptr), true,
            normalizationReason },
        { "chromaticities", SpectralProjectionSpec::sRGB_EqualEnergy(), true, L"" },
        { "xyzMatrix",
            SpectralProjectionSpec::fromTransformMatrix(ov::ColorMatrix::identity() * 0.5f), true,
            L"" },
        { "identity", SpectralProjectionSpec::create(custom2, matrixOf(2, 1.0f)), true, L"" },
        { "customMatrix", SpectralProjectionSpec::create(custom3, matrixOf(3, 2.0f)), false,
            matrixReason },
        { "twoChannelMatrix", SpectralProjectionSpec::create(custom2, matrixOf(2, 2.0f)), false,
            channelsReason },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so an expected empty reason can't be confused with text from the
        // case before.
        std::wstring reason;
        EXPECT_EQ(
            c.projection->isSupportedByVersion(LumfVersion { 1, 5, 0 }, &reason), c.supported);
        EXPECT_EQ(reason, c.reason);
        // The reason is optional: passing null must not change the answer.
        EXPECT_EQ(
            c.projection->isSupportedByVersion(LumfVersion { 1, 5, 0 }, nullptr), c.supported);
    }
}

TEST(VersionSupport, OnlyTrichromaticDirectTransformsCanBeStored)
{
    const auto key = CanonicalSpectralProjectionSpec::getDefault();
    SpectralReconstructionSpec trichromatic(ov::SpectrumArray {}, false);
    std::wstring reason;
    EXPECT_TRUE(trichromatic.isSupportedByVersion(LumfVersion { 1, 9, 0 }, &reason));
    trichromatic.addDirectTransform(key, matrixOf(3, 2.0f), false);
    EXPECT_TRUE(trichromatic.isSupportedByVersion(LumfVersion { 1, 9, 0 }, &reason));
    EXPECT_EQ(reason, L"");

    // Four responses make the color space non-trichromatic; the 4 x 3 matrix has one row for each
    // of them.
    SpectralReconstructionSpec fourChannels(responses(4), false);
    fourChannels.addDirectTransform(key,
        ov::MatrixColorTransform::makeFromTransformMatrix(ov::RowMajorMatrixXf::Ones(4, 3)), false);
    EXPECT_FALSE(fourChannels.isSupportedByVersion(LumfVersion { 1, 9, 0 }, &reason));
    EXPECT_EQ(reason,
        L"Lumf 1.9 does not support direct transform maps for non-trichromatic color spaces.");
}
