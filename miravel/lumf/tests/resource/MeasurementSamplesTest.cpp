/*
 * Tests the conversions between resources and the measurement samples of ov, in both directions.
 * Colour specs go into the sample's colour specification variant and back, resources go into
 * gloss, reflectance and transmittance samples, and finished samples go into preview images. The
 * variant's index carries the kind: 0 for wavelengths, 1 for a matrix into XYZ, 2 for a response
 * spectrum. The helpers build small resources and geometries whose numbers the tests can predict.
 * Refused input is checked by its exact message, so where input breaks two rules at once the
 * message also fixes which check runs first.
 */
#include <lumf/resource/MeasurementSamples.h>

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/PreviewImage.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include "../ColorTransformTestTools.h"
#include "ResourceTestSupport.h"

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/UninitializedGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace lumf::resource {
namespace {

using ov::measurement::ColorSpecification;
using test::colorType;
using test::makeLevels;
using test::makeTexture;
using test::makeTextureResource;

const ov::measurement::StandardIllumination kDaylight(
    ov::measurement::StandardIlluminationBase::M1_Daylight);

/// A response that is not flat, so that a swapped or resampled copy shows.
const ov::Spectrum kGlossResponse { { 400.0f, 500.0f, 600.0f, 700.0f },
    { 0.1f, 0.7f, 1.0f, 0.3f } };

// The vector holds one value per channel, so { 0.2, 0.4, 0.6 } is one three-channel colour. The
// helper does not compare the length with the spec, which lets the gloss refusals pair one value
// with a three-channel spec.
Resource uniformResource(const std::vector<float>& values, const ColorSpecPtr& spec)
{
    Resource resource(values, colorType);
    resource.setColorSpec(spec);
    return resource;
}

/// A texture whose value of channel c at column x, row y is 100 y + 10 x + c.
Resource textureResource(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    const ColorSpecPtr& spec, const ImageOrigin& origin = ImageOrigin(ImageOrigin::TOP_LEFT))
{
    Resource resource = makeTextureResource(
        { makeLevels({ makeTexture(width, height, channels,
            [](std::uint64_t x, std::uint64_t y, std::uint64_t, std::uint64_t c) {
                // Column 3, row 1, channel 2 gives 132. While columns and channels stay below ten,
                // each digit belongs to one axis, so a swapped axis or a flipped row shows in the
                // number itself.
                return static_cast<float>(100 * y + 10 * x + c);
            }) }) },
        colorType, 4.0, 2.0);
    // The origin changes only how the stored rows are to be read. The values above are the same
    // for every origin, so the expected flip has to come from the conversion.
    resource.textureOrigin = origin;
    resource.setColorSpec(spec);
    return resource;
}

// Goes through the conversion under test instead of building the spec by hand, so the gloss tests
// depend on what SystemResponseProjectsAndReconstructsThroughTheResponse checks. The
// in_place_index picks alternative 2 explicitly.
ColorSpecPtr systemResponseSpec()
{
    return colorSpecFromSampleColorSpecification(
        ColorSpecification(std::in_place_index<2>, kGlossResponse));
}

// Hands out the owning pointer and not just the geometry, because one test watches its use count.
// The aperture value 3.0 is the radius behind the 6 mm preview size expected further down.
ov::not_null<std::shared_ptr<ov::measurement::GlossGeometry>> glossGeometry()
{
    return ov::measurement::GlossGeometry::fromGlossAngle(60,
        ov::make_not_null_shared<ov::measurement::geometry::DiscAperture>(3.0, L""), L"",
        kDaylight);
}

std::shared_ptr<const ov::measurement::Geometry> spotGeometry()
{
    // get() takes the plain shared pointer out of the not_null wrapper. The sample makers accept a
    // pointer that may be null, as the "no geometry" refusal shows.
    return ov::measurement::BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45, 15, 0,
        ov::make_not_null_shared<ov::measurement::geometry::DiscAperture>(4.0, L""), L"", kDaylight)
        .get();
}

std::shared_ptr<const ov::measurement::Geometry> imageGeometry(
    std::uint64_t columns, std::uint64_t rows)
{
    // The first pair is the pixel count and must agree with the texture put on it. The second
    // pair, 4 by 2, comes back as the preview size in mm, whatever the pixel count is.
    return ov::measurement::DiffuseOrthoImageGeometry::fromCartesianCoordinates(
        { columns, rows }, { 4.0, 2.0 }, { 0.0, 0.0, 1.0 }, L"image", kDaylight)
        .get();
}

/// Neither an image nor a spot: the placeholder of the archive reader.
std::shared_ptr<const ov::measurement::Geometry> otherGeometry()
{
    return std::make_shared<ov::measurement::serialization_detail::UninitializedGeometry>(
        ov::serialization::UnarchivingKeyForTesting::make());
}

/// The published chromaticities of the sRGB primaries.
constexpr float kSRGBPrimaries[3][2] = { { 0.64f, 0.33f }, { 0.30f, 0.60f }, { 0.15f, 0.06f } };

// Compares the whole message, not a part of it. Only std::runtime_error and types derived from it
// are caught. Any other exception leaves this function and fails the test through GoogleTest,
// without a message comparison.
void expectRuntimeError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        // A non-fatal failure, so the remaining refusals of a list still run.
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

/// One call that must fail, and the text it must fail with.
struct Refusal {
    // Names the case in the failure trace and plays no part in the check.
    const char* what;
    std::function<void()> action;
    const char* message;
};

void expectRefusals(std::initializer_list<Refusal> refusals)
{
    for (const Refusal& refusal : refusals) {
        // The trace lives for one loop pass, so a failure inside expectRuntimeError is reported
        // with the case that caused it.
        SCOPED_TRACE(refusal.what);
        expectRuntimeError(refusal.action, refusal.message);
    }
}

void expectSpectrumNear(const ov::Spectrum& actual, const ov::Spectrum& expected)
{
    // The sizes must agree before the loop indexes both spectra. A fatal assertion leaves only
    // this helper, and the calling test goes on after it.
    ASSERT_EQ(actual.wavelengths.size(), expected.wavelengths.size());
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
        EXPECT_FLOAT_EQ(actual.wavelengths[i], expected.wavelengths[i]) << i;
        EXPECT_NEAR(actual.values[i], expected.values[i], 1e-6) << i;
    }
}

// --- colour specifications ------------------------------------------------

TEST(MeasurementSampleColorSpecs, SRGBBecomesItsMatrixIntoXYZForColumnVectors)
{
    // Index 1 is checked fatally because std::get<1> throws on any other alternative.
    const ColorSpecification specification
        = sampleColorSpecificationFromColorSpec(*ColorSpec::sRGB_E());
    ASSERT_EQ(specification.index(), 1u);
    const ov::ColorMatrix& toXyz = std::get<1>(specification);
    // Each column is the XYZ of one primary, and the white (all channels 1)
    // is the equal-energy white with Y = 1.
    for (std::size_t c = 0; c < 3; ++c) {
        // Dividing by X + Y + Z removes the brightness of the primary and leaves its chromaticity,
        // so red must give 0.64 and 0.33 however its column is scaled. The scale of the columns is
        // fixed by the white check that follows.
        const float sum = toXyz(0, c) + toXyz(1, c) + toXyz(2, c);
        EXPECT_NEAR(toXyz(0, c) / sum, kSRGBPrimaries[c][0], 1e-4) << "primary " << c;
        EXPECT_NEAR(toXyz(1, c) / sum, kSRGBPrimaries[c][1], 1e-4) << "primary " << c;
    }
    // A row sum is the matrix applied to (1, 1, 1), that is X, Y or Z of the white. All three must
    // be 1. With row and column swapped, the sums would run over one primary instead and fail.
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NEAR(toXyz(r, 0) + toXyz(r, 1) + toXyz(r, 2), 1.0f, 1e-4) << "row " << r;

    // Back again the built-in object itself is found, not a new "custom" one.
    EXPECT_EQ(colorSpecFromSampleColorSpecification(specification), ColorSpec::sRGB_E());
}

TEST(MeasurementSampleColorSpecs, BuiltInSpecsComeBackAsThemselves)
{
    const ColorSpecification xyz = sampleColorSpecificationFromColorSpec(*ColorSpec::XYZ_E());
    ASSERT_EQ(xyz.index(), 1u);
    // The source is already XYZ, so the matrix into XYZ has to be the identity.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(std::get<1>(xyz)(r, c), r == c ? 1.0f : 0.0f, 1e-5) << r << ", " << c;
    EXPECT_EQ(colorSpecFromSampleColorSpecification(xyz), ColorSpec::XYZ_E());
}

TEST(MeasurementSampleColorSpecs, OtherMatricesMakeACustomSpecThatGivesTheMatrixBack)
{
    // The rows sum to 0.9, 1.0 and 0.9, so white does not land on (1, 1, 1) and neither the sRGB
    // nor the XYZ built-in can match. The matrix is also not symmetric, 0.3 against 0.2 across the
    // diagonal, so a transposed copy would fail the comparison at the end.
    ov::ColorMatrix toXyz;
    toXyz(0, 0) = 0.5f, toXyz(0, 1) = 0.3f, toXyz(0, 2) = 0.1f;
    toXyz(1, 0) = 0.2f, toXyz(1, 1) = 0.7f, toXyz(1, 2) = 0.1f;
    toXyz(2, 0) = 0.0f, toXyz(2, 1) = 0.1f, toXyz(2, 2) = 0.8f;

    const ColorSpecPtr custom
        = colorSpecFromSampleColorSpecification(ColorSpecification(std::in_place_index<1>, toXyz));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->name, "custom");
    EXPECT_EQ(custom->getNumChannels(), 3u);
    EXPECT_FALSE(custom->isEquivalent(*ColorSpec::sRGB_E()));

    const ColorSpecification back = sampleColorSpecificationFromColorSpec(*custom);
    ASSERT_EQ(back.index(), 1u);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(std::get<1>(back)(r, c), toXyz(r, c), 1e-5) << r << ", " << c;
}

TEST(MeasurementSampleColorSpecs, WavelengthsMakeASpectralSpecAndComeBack)
{
    // The steps are 50, 50 and 200, so a spec that kept only a start and a step could not give
    // these wavelengths back. They are compared exactly, since nothing should be computed on the
    // way.
    const ov::VectorXf wavelengths = (ov::VectorXf(4) << 400.0f, 450.0f, 500.0f, 700.0f).finished();
    const ColorSpecPtr spec = colorSpecFromSampleColorSpecification(
        ColorSpecification(std::in_place_index<0>, wavelengths));
    const auto* spectral = dynamic_cast<const SpectralColorSpec*>(spec.get());
    ASSERT_NE(spectral, nullptr);
    EXPECT_EQ(spectral->name, "spectral");
    EXPECT_EQ(spectral->wavelengths, wavelengths);

    const ColorSpecification back = sampleColorSpecificationFromColorSpec(*spec);
    ASSERT_EQ(back.index(), 0u);
    EXPECT_EQ(std::get<0>(back), wavelengths);
}

TEST(MeasurementSampleColorSpecs, SystemResponseProjectsAndReconstructsThroughTheResponse)
{
    const ColorSpecPtr spec = systemResponseSpec();
    // Points into the object that spec owns, so spec has to stay alive as long as response is
    // used.
    const auto* response = dynamic_cast<const NonSpectralColorSpec*>(spec.get());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->name, "System Response");
    EXPECT_EQ(response->getNumChannels(), 1u);
    // Each basis spectrum is one row, so a one-channel spec must have exactly one. This is fatal
    // because a reconstruction of another shape would make the checks below meaningless.
    ASSERT_EQ(response->reconstruction->basisSpectra.values.rows(), 1);
    EXPECT_FALSE(response->reconstruction->isProvisional);
    EXPECT_TRUE(response->reconstruction->directTransforms.empty());

    // A value v reconstructs as v times the response.
    const ov::VectorXf wavelengths
        = Eigen::Map<const ov::VectorXf>(kGlossResponse.wavelengths.data(),
            static_cast<Eigen::Index>(kGlossResponse.wavelengths.size()));
    // The transform is asked for the response's own wavelengths, so its output can be compared
    // entry by entry without interpolation.
    const ov::ColorTransformPtr toSpectrum = spec->makeTransformToSpectral(wavelengths);
    ASSERT_TRUE(toSpectrum);
    // The input 2 instead of 1 shows that the value really scales the response: at 500 the result
    // must be 2 * 0.7 = 1.4.
    const std::vector<float> spectrum = test::applyTo(toSpectrum, { 2.0f });
    ASSERT_EQ(spectrum.size(), kGlossResponse.values.size());
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        EXPECT_NEAR(spectrum[i], 2.0f * kGlossResponse.values[i], 1e-5) << i;

    const ColorSpecification back = sampleColorSpecificationFromColorSpec(*spec);
    ASSERT_EQ(back.index(), 2u);
    expectSpectrumNear(std::get<2>(back), kGlossResponse);
}

/// Emplacing a value whose construction throws leaves the variant empty.
struct ThrowingSpectrum {
    // The conversion is what emplace<2> calls to build the spectrum, so the throw happens after
    // the variant has given up its old matrix.
    operator ov::Spectrum() const { throw std::runtime_error("not a spectrum"); }
};

TEST(MeasurementSampleColorSpecs, WhatCannotBeSaidIsRefused)
{
    // The resource never gets a colour spec, so the refusal must come from the missing spec and
    // not from the value.
    expectRuntimeError([] { sampleColorSpecificationOfResource(Resource({ 0.5f }, colorType)); },
        "unsupported sample color spec");

    // Two responses: neither trichromatic nor integral.
    ov::SpectrumArray twoResponses;
    twoResponses.wavelengths = (ov::VectorXf(2) << 400.0f, 700.0f).finished();
    // One row per response, so two rows make a spec of two channels. That is neither the three of
    // a matrix nor the one of a system response.
    twoResponses.values = (ov::RowMajorMatrixXf(2, 2) << 1.0f, 0.0f, 0.0f, 1.0f).finished();
    const auto twoChannels = boost::make_shared<const NonSpectralColorSpec>("two",
        boost::make_shared<const SpectralProjectionSpec>(
            boost::make_shared<const CanonicalSpectralProjectionSpec>(
                twoResponses, ov::Spectrum {}, ov::VectorXf {}),
            ov::MatrixColorTransformPtr {}));
    ASSERT_EQ(twoChannels->getNumChannels(), 2u);
    expectRuntimeError([&] { sampleColorSpecificationFromColorSpec(*twoChannels); },
        "unsupported sample color spec");

    ColorSpecification empty(std::in_place_index<1>);
    EXPECT_THROW(empty.emplace<2>(ThrowingSpectrum {}), std::runtime_error);
    // The standard allows a variant to be empty after such a throw but does not demand it, so the
    // state is asserted before the next check relies on it.
    ASSERT_TRUE(empty.valueless_by_exception());
    // std::bad_variant_access does not derive from std::runtime_error, so expectRuntimeError could
    // not catch it.
    EXPECT_THROW(colorSpecFromSampleColorSpecification(empty), std::bad_variant_access);
}

// --- gloss samples --------------------------------------------------------

TEST(MeasurementGlossSamples, SingleValueWithSystemResponseSharesTheGeometry)
{
    const auto geometry = glossGeometry();
    const long holdersBefore = geometry.get().use_count();

    const auto sample
        = makeGlossSample(uniformResource({ 0.42f }, systemResponseSpec()), *geometry);
    ASSERT_TRUE(sample);
    EXPECT_FLOAT_EQ(sample->getRadianceValue(), 0.42f);
    EXPECT_EQ(&sample->getGeometry(), geometry.get().get());
    // The function receives only a reference, yet the count grows by one and the address stays the
    // same. The sample therefore holds the caller's geometry as a further owner and no copy of it.
    EXPECT_EQ(geometry.get().use_count(), holdersBefore + 1);
    ASSERT_TRUE(sample->isIntegral());
    expectSpectrumNear(*sample->getSystemResponse(), kGlossResponse);
}

TEST(MeasurementGlossSamples, RefusalsComeInOrder)
{
    const auto geometry = glossGeometry();
    // The resource is built inside the returned action, so it is made only when the refusal runs.
    // The factory is captured by value because the parameter is gone by then, and the geometry by
    // reference because it outlives the whole list.
    const auto refuse = [&geometry](std::function<Resource()> makeResource) {
        return [&geometry, makeResource] { makeGlossSample(makeResource(), *geometry); };
    };
    expectRefusals({
        // A texture is refused before its channels and its colour spec are looked at.
        { "one-channel texture with an RGB spec",
            refuse([] { return textureResource(2, 2, 1, ColorSpec::sRGB_E()); }),
            "spatial variation in gloss measurement samples is not supported" },
        { "three-channel texture with a system response",
            refuse([] { return textureResource(2, 2, 3, systemResponseSpec()); }),
            "spatial variation in gloss measurement samples is not supported" },
        { "two values", refuse([] {
             // The spec is a proper system response here, so the number of values is the only
             // thing wrong.
             return uniformResource({ 0.1f, 0.2f }, systemResponseSpec());
         }),
            "gloss measurements must be a single integral value" },
        { "no colour spec", refuse([] { return Resource({ 0.5f }, colorType); }),
            "unsupported sample color spec" },
        { "one value with a 3x3 colour spec",
            refuse([] { return uniformResource({ 0.5f }, ColorSpec::sRGB_E()); }),
            "gloss measurements must have a system response as color specification" },
        { "one spectral value", refuse([] {
             // One wavelength makes a one-channel spec that fits the single value. It is the kind
             // of the spec that is refused, not its channel count.
             return uniformResource(
                 { 0.5f }, ColorSpec::makeSpectral(ov::VectorXf::Constant(1, 550.0f), "s"));
         }),
            "gloss measurements must have a system response as color specification" },
    });
}

// --- reflectance and transmittance samples --------------------------------

TEST(MeasurementColorSamples, UniformRGBOnASpotKeepsValuesAndMatrix)
{
    const auto sample = makeReflectanceSample(
        uniformResource({ 0.2f, 0.4f, 0.6f }, ColorSpec::sRGB_E()), spotGeometry());
    ASSERT_TRUE(sample);
    // A spot has no pixels, so the colour is read at row 0, column 0 of a uniform sample.
    ASSERT_TRUE(sample->isUniform());
    const Eigen::RowVectorXf values = sample->getValue(0, 0);
    ASSERT_EQ(values.size(), 3);
    EXPECT_FLOAT_EQ(values[0], 0.2f);
    EXPECT_FLOAT_EQ(values[1], 0.4f);
    EXPECT_FLOAT_EQ(values[2], 0.6f);
    ASSERT_TRUE(sample->isTrichromatic());
    EXPECT_EQ(colorSpecFromSampleColorSpecification(sample->getColorSpecification()),
        ColorSpec::sRGB_E());
}

TEST(MeasurementColorSamples, SpectralUniformMakesASpectralTransmittanceSpot)
{
    // Three wavelengths give as many channels as an RGB colour would, so isSpectral also shows
    // that the kind follows the spec and not the channel count.
    const ov::VectorXf wavelengths = (ov::VectorXf(3) << 450.0f, 550.0f, 650.0f).finished();
    const auto sample = makeTransmittanceSample(
        uniformResource({ 0.3f, 0.5f, 0.9f }, ColorSpec::makeSpectral(wavelengths, "s")),
        spotGeometry());
    ASSERT_TRUE(sample);
    ASSERT_TRUE(sample->isSpectral());
    EXPECT_EQ(*sample->getWavelengths(), wavelengths);
    EXPECT_FLOAT_EQ(sample->getValue(0, 0)[2], 0.9f);
}

TEST(MeasurementColorSamples, TextureOnAnImageGeometryGivesRowsFromTheTop)
{
    // Stored bottom row first: row 0 of the sample is the last stored row.
    const Resource resource
        = textureResource(4, 2, 3, ColorSpec::sRGB_E(), ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    const auto sample = makeTransmittanceSample(resource, imageGeometry(4, 2));
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->getRows(), 2u);
    ASSERT_EQ(sample->getColumns(), 4u);
    // Row 0, column 2, channel 1 must read 100 * (1 - 0) + 20 + 1 = 121, which is stored row 1.
    // Without the flip it would be 21.
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t column = 0; column < 4; ++column)
            for (Eigen::Index c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(sample->getValue(row, column)[c],
                    static_cast<float>(100 * (1 - row) + 10 * column + c))
                    << row << ", " << column << ", " << c;
    EXPECT_TRUE(sample->isTrichromatic());
}

TEST(MeasurementColorSamples, RefusedResourcesAndGeometries)
{
    expectRefusals({
        { "texture on a spot",
            [] {
                // The three channels fit the spec, so what is refused is only the spatial
                // variation, which a spot cannot hold.
                makeReflectanceSample(
                    textureResource(2, 2, 3, ColorSpec::sRGB_E()), spotGeometry());
            },
            "Non uniform resource cannot be loaded into UniformColor object" },
        { "geometry neither image nor spot",
            [] {
                makeTransmittanceSample(
                    uniformResource({ 0.1f, 0.2f, 0.3f }, ColorSpec::sRGB_E()), otherGeometry());
            },
            "unsupported sample geometry type" },
        { "no geometry",
            [] {
                // A null geometry is reported like an unknown kind, so callers see the same
                // exception for both.
                makeReflectanceSample(
                    uniformResource({ 0.1f, 0.2f, 0.3f }, ColorSpec::sRGB_E()), nullptr);
            },
            "unsupported sample geometry type" },
        { "colour spec before geometry",
            [] {
                // Both the missing spec and the geometry would be refused. The message shows that
                // the spec is converted before the geometry is looked at.
                makeReflectanceSample(Resource({ 0.1f, 0.2f }, colorType), otherGeometry());
            },
            "unsupported sample color spec" },
        { "image of other pixel counts than the geometry",
            [] {
                // The texture has 3 * 2 = 6 pixels and the geometry 4 * 2 = 8, while the channels
                // agree.
                makeReflectanceSample(
                    textureResource(3, 2, 3, ColorSpec::sRGB_E()), imageGeometry(4, 2));
            },
            "invalid measurement sample value" },
        { "image with other channels than the colour spec",
            [] {
                // The pixel counts agree here, and the four channels do not fit the three of the
                // spec.
                makeReflectanceSample(
                    textureResource(4, 2, 4, ColorSpec::sRGB_E()), imageGeometry(4, 2));
            },
            "invalid measurement sample value" },
        { "resource without values", [] { imageFromResource(Resource()); },
            "invalid measurement sample value" },
    });
}

// --- previews -------------------------------------------------------------

TEST(MeasurementSamplePreviews, IntegralSampleIsGreyInXYZ)
{
    const auto geometry = glossGeometry();
    const auto sample
        = makeGlossSample(uniformResource({ 0.42f }, systemResponseSpec()), *geometry);
    // The preview is compared with what the sample itself shows, not with 0.42, so the test does
    // not depend on how a sample derives its preview value.
    const float shown = sample->getPreview()(0, 0, 0, 0);

    const auto preview = previewImageFromSample(*sample);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getColorSpec(), ColorSpec::XYZ_E());
    const PreviewImage::Texture& image = preview->getImage();
    // One pixel with three channels: the single value is repeated into X, Y and Z. With the
    // equal-energy white, equal XYZ values are a neutral grey.
    ASSERT_EQ(image.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    for (std::uint64_t c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(image(0, 0, 0, c), shown) << c;
    // The disc of 3 mm radius shows as its enclosing square.
    EXPECT_FLOAT_EQ(preview->getSizeMM()[0], 6.0f);
    EXPECT_FLOAT_EQ(preview->getSizeMM()[1], 6.0f);
    EXPECT_FALSE(preview->getOrigin().isSet());
}

TEST(MeasurementSamplePreviews, ColourSampleKeepsItsPreviewAndSpec)
{
    const auto sample = makeTransmittanceSample(
        textureResource(4, 2, 3, ColorSpec::sRGB_E()), imageGeometry(4, 2));
    const auto preview = previewImageFromSample(*sample);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getColorSpec(), ColorSpec::sRGB_E());
    // Kept in a local so that the dimensions and each element are compared with the same image.
    // The dimensions come first because the loop indexes both buffers by the expected element
    // count.
    const ov::Image<float> expected = sample->getPreview();
    const PreviewImage::Texture& image = preview->getImage();
    ASSERT_EQ(image.getDimensions(), expected.getDimensions());
    for (std::uint64_t i = 0; i < expected.getElementCount(); ++i)
        EXPECT_EQ(image.getData()[i], expected.getData()[i]) << i;
    EXPECT_FLOAT_EQ(preview->getSizeMM()[0], 4.0f);
    EXPECT_FLOAT_EQ(preview->getSizeMM()[1], 2.0f);
}

} // namespace
} // namespace lumf::resource
