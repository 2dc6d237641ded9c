/*
 * Pins down how ColorMetaData picks a camera-to-XYZ matrix and a colour specification from its
 * chromaticities, camera matrix, channel responses and spectra, and how it parses and resets them.
 * The cases set the public fields directly or go through readFromHeader, then query for a data
 * type, where 0 and 1 select different fallbacks. Matrices that come out of a fit or a
 * specification are compared within a tolerance. Helpers in the unnamed namespace build a header
 * and a sampled camera and compare matrices.
 */
#include <miravel/utils/ColorMetaData.h>

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/CIEData.h>
#include <ov/color/ColorTransform.h>
#include <ov/color/RGBConversion.h>
#include <ov/color/SpectrumResampler.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace MIRAVEL::utils;
using lumf::resource::TrichromaticSpace;

namespace {

ImageHeader withAttribute(const std::string& name, const std::string& text)
{
    ImageHeader header;
    header.attributes[name] = { text, 0 };
    return header;
}

// A row sum is one XYZ component of RGB (1, 1, 1), so three sums of 1 mean that the white point is
// equal-energy white.
void expectRowsSumToOne(const ov::ColorMatrix& m)
{
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m(r, 0) + m(r, 1) + m(r, 2), 1.0f, 1e-5f) << "row " << r;
}

/// The colour specification's values to CIE XYZ as a matrix; fails the test when there is none.
ov::ColorMatrix matrixToXyz(const lumf::resource::ColorSpec& spec)
{
    // EXPECT_TRUE lets the test go on, so a failed conversion should hand back zeros and not an
    // undefined matrix.
    ov::ColorMatrix matrix = ov::ColorMatrix::zero();
    const ov::ColorTransformPtr toXyz
        = spec.makeTransformToProjection(*lumf::resource::SpectralProjectionSpec::XYZ(), 1);
    EXPECT_TRUE(toXyz && toXyz->getTrichromaticMatrix(matrix));
    return matrix;
}

void expectMatrixNear(const ov::ColorMatrix& actual, const ov::ColorMatrix& expected)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), 1e-5f) << r << "," << c;
}

/// A camera seeing with the CIE observer (coarsely sampled to stay quick),
/// with two light and four material spectra.
ColorMetaData spectralCamera()
{
    ColorMetaData camera;
    ov::VectorXf wavelengths(31);
    // 31 samples from 400 to 700 in steps of 10.
    for (int i = 0; i < wavelengths.size(); ++i)
        wavelengths[i] = 400.0f + 10.0f * float(i);
    camera.responses = ov::resampled(ov::getCIEXYZ_1931(), wavelengths);
    camera.spectra.wavelengths = wavelengths;
    camera.spectra.values.resize(2, wavelengths.size());
    camera.materialSpectra.wavelengths = wavelengths;
    camera.materialSpectra.values.resize(4, wavelengths.size());
    for (int i = 0; i < wavelengths.size(); ++i) {
        camera.spectra.values(0, i) = 1.0f;
        // The second light climbs from 0.5 to 0.8 while the first stays at 1; a later test relies
        // on their mean.
        camera.spectra.values(1, i) = 0.5f + 0.01f * float(i);
        // Different frequency and phase per row keep the four spectra distinct; the values stay
        // between 0.1 and 0.9, as fits a reflectance.
        for (int s = 0; s < 4; ++s)
            camera.materialSpectra.values(s, i)
                = 0.5f + 0.4f * std::sin(0.01f * float(s + 1) * wavelengths[i] + float(s));
    }
    return camera;
}

} // namespace

TEST(ColorMetaData, ANewObjectDescribesSrgbWithEqualEnergyWhite)
{
    const ColorMetaData metadata;
    EXPECT_TRUE(metadata.hasColorSpace);
    EXPECT_FALSE(metadata.hasCameraToXYZ);
    for (int dataType : { 0, 1 }) {
        const ov::ColorMatrix m = metadata.getMatrixCameraToXYZ(dataType);
        EXPECT_EQ(m, TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz);
        expectRowsSumToOne(m);
    }
}

TEST(ColorMetaData, HeaderWithoutColourFallsBackByDataType)
{
    ColorMetaData metadata;
    // A header without colour data also drops the colour space set by the constructor; otherwise
    // type 1 would still get equal-energy white below.
    EXPECT_FALSE(metadata.readFromHeader(ImageHeader {}));
    EXPECT_EQ(metadata.getMatrixCameraToXYZ(0), TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz);
    EXPECT_EQ(metadata.getMatrixCameraToXYZ(1), TrichromaticSpace::sRGB_D65().rgbToXyz);
    // An unknown data type gives a zero matrix here and no exception.
    EXPECT_EQ(metadata.getMatrixCameraToXYZ(5), ov::ColorMatrix::zero());
}

TEST(ColorMetaData, ChromaticitiesGiveTheirMatrix)
{
    ImageHeader header;
    header.chromaticities.present = true;
    // Only the white is set, so the expected matrix with sRGB primaries also holds the header's
    // default primaries to those of sRGB.
    header.chromaticities.white = { 0.3457f, 0.3585f };
    ColorMetaData metadata;
    ASSERT_TRUE(metadata.readFromHeader(header));
    ov::ColorSpace space = ov::ColorSpace::sRGB_D65();
    space.whitePoint = ov::Chromaticity { 0.3457f, 0.3585f };
    EXPECT_EQ(
        metadata.getMatrixCameraToXYZ(0), ov::conversion_to_XYZ(space.primaries, space.whitePoint));
}

TEST(ColorMetaData, SpectralAttributesAreParsedOrRefused)
{
    // The first line holds the wavelengths, the rest is read row by row: six values over three
    // wavelengths make two spectra, the second starting at 4.
    const ov::SpectrumArray two = parseSpectralAttribute("400 500 600\n1 2 3 4 5 6");
    ASSERT_EQ(two.values.rows(), 2);
    EXPECT_EQ(two.values(1, 0), 4.0f);
    EXPECT_EQ(two.wavelengths[2], 600.0f);

    struct Case {
        const char* text;
        const char* message;
    };
    const char* mismatch
        = "Meta data interpretation error: wavelengths and spectral entries do not match in size";
    const char* unordered = "Meta data interpretation error: wavelengths do not strictly ascend";
    // Five values don't divide by two wavelengths, and values without wavelengths have nothing to
    // divide by. The two unordered cases have matching sizes, so it is the order check that
    // refuses them.
    for (const Case c : { Case { "400 500\n1 2 3 4 5", mismatch }, Case { "\n1 2 3", mismatch },
             Case { "", mismatch },
             Case { "400 x\n1 2", "Meta data interpretation error: can't read floats" },
             Case { "400 500\n1 2 three 4", "Meta data interpretation error: can't read floats" },
             // spectra are interpolated between neighbouring wavelengths
             Case { "400 400 500\n1 2 3", unordered }, Case { "600 500\n1 2 3 4", unordered } }) {
        SCOPED_TRACE(c.text);
        try {
            parseSpectralAttribute(c.text);
            // Without this a parse that returns normally would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(ColorMetaData, TwoResponsesClearTheColourSpaceAndAreIgnoredForTheMatrix)
{
    ImageHeader header = withAttribute("r_eff", "400 500 600\n1 0 0 0 1 0");
    // The chromaticities are there to lose: channel responses clear the colour space even when the
    // header has both.
    header.chromaticities.present = true;
    ColorMetaData metadata;
    EXPECT_TRUE(metadata.readFromHeader(header));
    EXPECT_FALSE(metadata.hasColorSpace);
    EXPECT_EQ(metadata.responses.values.rows(), 2);
    // Two channels can't fill a 3x3 matrix, so the fallback for data type 1 applies.
    EXPECT_EQ(metadata.getMatrixCameraToXYZ(1), TrichromaticSpace::sRGB_D65().rgbToXyz);
}

TEST(ColorMetaData, ResetKeepsNameAndCameraMatrixValues)
{
    ColorMetaData metadata;
    metadata.name = "ACES_2065";
    metadata.cameraToXYZ = ov::ColorMatrix::identity();
    metadata.hasCameraToXYZ = true;
    metadata.spectra = parseSpectralAttribute("400 500\n1 1");
    // The camera matrix wins over the colour space that a new object also has.
    EXPECT_EQ(metadata.getMatrixCameraToXYZ(0), ov::ColorMatrix::identity());
    metadata.reset();
    EXPECT_EQ(metadata.name, "ACES_2065");
    // Only the flag tells that the matrix no longer counts, so code must test hasCameraToXYZ
    // before it reads cameraToXYZ.
    EXPECT_EQ(metadata.cameraToXYZ, ov::ColorMatrix::identity());
    EXPECT_FALSE(metadata.hasCameraToXYZ);
    EXPECT_EQ(metadata.spectra.values.rows(), 0);
}

TEST(ColorMetaData, FittedMatricesAreScaledToMeanOneThird)
{
    lumf::resource::MatrixXdR third = lumf::resource::MatrixXdR::Constant(3, 3, 1.0 / 3.0);
    // 0.5 and 1/6 add up to 2/3 like the two thirds they replace, so the sum stays 3 and the mean
    // 1/3. Scaling to a mean of 0.333333 is then a factor of 0.999999.
    third(0, 0) = 0.5;
    third(1, 1) = 1.0 / 6.0;
    const ov::ColorMatrix scaled = normalizedColorMatrix(third);
    EXPECT_NEAR(scaled(0, 0), 0.5f * 0.999999f, 1e-7f);
    float sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += scaled[i];
    // 9 * 0.333333 = 2.999997. The tolerance is tight enough to tell this from a sum of 3.
    EXPECT_NEAR(sum, 2.999997f, 1e-6f);
    EXPECT_THROW(normalizedColorMatrix(lumf::resource::MatrixXdR::Ones(3, 4)), std::runtime_error);
}

// With no channel responses the result is the inverse camera matrix times the CIE observer.
// Multiplying by the camera matrix must bring the observer back, which checks the result without
// inverting anything here.
TEST(ColorMetaData, SystemResponseWithoutResponsesIsTheInverseMatrixTimesTheObserver)
{
    const ColorMetaData metadata;
    ov::VectorXf wavelengths(3);
    wavelengths << 450, 550, 650;
    const lumf::resource::MatrixXdR response = metadata.getSystemResponse(wavelengths, 0);
    ASSERT_EQ(response.rows(), 3);
    ASSERT_EQ(response.cols(), 3);
    // Mapped back through the camera matrix, the responses are the observer.
    const ov::ColorMatrix m = metadata.getMatrixCameraToXYZ(0);
    lumf::resource::MatrixXdR md(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            md(i, j) = m(i, j);
    const lumf::resource::MatrixXdR observer = md * response;
    const ov::SpectrumArray cmf = ov::resampled(ov::getCIEXYZ_1931(), wavelengths);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(observer(i, j), cmf.values(i, j), 1e-4);

    ColorMetaData camera;
    // Each channel responds at one wavelength alone, and the query uses the same wavelengths, so
    // element (1, 1) comes back as exactly 1.
    camera.responses = parseSpectralAttribute("450 550 650\n1 0 0 0 1 0 0 0 1");
    EXPECT_THROW(camera.getSystemResponse(wavelengths, 3), std::runtime_error);
    EXPECT_EQ(camera.getSystemResponse(wavelengths, 1)(1, 1), 1.0);
    // getSystemResponse refuses data type 3, whereas getSpectralTransform accepts 7 on the same
    // camera.
    const lumf::resource::MatrixXdR transform = camera.getSpectralTransform(wavelengths, 7);
    EXPECT_EQ(transform.rows(), 3);
}

TEST(ColorMetaData, ObserverResponsesFitToTheUnitMatrix)
{
    // A camera whose channels are the CIE observer itself, photographing a
    // few smooth material spectra: the fitted matrix is the unit matrix, up
    // to the scaling to a mean of 0.333333.
    ColorMetaData camera;
    camera.responses = ov::getCIEXYZ_1931();
    // A reference into `camera`, so the responses must keep their wavelengths while the spectra
    // are filled.
    const ov::VectorXf& wavelengths = camera.responses.wavelengths;
    camera.materialSpectra.wavelengths = wavelengths;
    camera.materialSpectra.values.resize(6, wavelengths.size());
    for (int s = 0; s < 6; ++s)
        for (int i = 0; i < wavelengths.size(); ++i)
            camera.materialSpectra.values(s, i)
                = 0.5f + 0.4f * std::sin(0.01f * (s + 1) * wavelengths[i] + s);
    // The unit matrix sums to 3, a mean of 1/3; scaling to 0.333333 turns its ones into 0.999999.
    const ov::ColorMatrix fitted = camera.getMatrixCameraToXYZ(0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fitted(r, c), r == c ? 0.999999f : 0.0f, 1e-4f) << r << "," << c;
    // An unknown data type is refused once light spectra are present.
    camera.spectra = camera.materialSpectra;
    EXPECT_THROW(camera.getMatrixCameraToXYZ(3), std::runtime_error);
}

TEST(ColorMetaDataColorSpace, ANewObjectGivesTheEqualEnergySpaceForEveryDataType)
{
    // The constructor sets the colour space, so even illumination data gets
    // equal-energy white rather than the D65 fallback.
    const ColorMetaData fresh;
    for (int dataType : { 0, 1 }) {
        const lumf::resource::ColorSpecPtr spec = fresh.getColorSpace(dataType, false, "custom");
        ASSERT_TRUE(spec);
        // The name comes from the colour space; the default "custom" isn't used.
        EXPECT_EQ(spec->name, "sRGB,E") << dataType;
        EXPECT_FALSE(spec->isSpectral());
        expectMatrixNear(matrixToXyz(*spec), TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz);
    }
}

TEST(ColorMetaDataColorSpace, NameIsThePartBeforeTheFirstUnderscoreOrTheDefault)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // The cut is at the first underscore, so "ACES_2065_1" also gives "ACES". "_leading" leaves no
    // text before it and takes the default.
    const Case cases[] = {
        { "ACES_2065", "ACES" },
        { "ACES_2065_1", "ACES" },
        { "plain", "plain" },
        { "_leading", "custom" },
        { "", "custom" },
    };
    ColorMetaData camera;
    // A colour space would put its own name in place of the camera's, so it is turned off and a
    // camera matrix is supplied.
    camera.hasColorSpace = false;
    camera.hasCameraToXYZ = true;
    camera.cameraToXYZ
        = ov::ColorMatrix::fromRows({ 0.5f, 0.3f, 0.2f, 0.25f, 0.7f, 0.05f, 0.0f, 0.1f, 0.9f });
    for (const Case& c : cases) {
        camera.name = c.name;
        EXPECT_EQ(camera.getColorSpace(0, false, "custom")->name, c.expected) << c.name;
    }
}

TEST(ColorMetaDataColorSpace, CameraMatrixIsUsedUnlessItEqualsTheSpaceMatrix)
{
    ColorMetaData camera;
    // The name shows which source was used: "sRGB,E" for the colour space, "cam" for the camera
    // matrix.
    camera.name = "cam_1";
    camera.hasCameraToXYZ = true;
    // Equal to the colour space's matrix: the space itself, with its own name.
    camera.cameraToXYZ = camera.colorSpace.rgbToXyz;
    const lumf::resource::ColorSpecPtr fromSpace = camera.getColorSpace(0, false, "custom");
    EXPECT_EQ(fromSpace->name, "sRGB,E");
    expectMatrixNear(matrixToXyz(*fromSpace), camera.colorSpace.rgbToXyz);

    // One element off: the camera matrix wins.
    camera.cameraToXYZ(0, 1) += 0.01f;
    const lumf::resource::ColorSpecPtr fromMatrix = camera.getColorSpace(0, false, "custom");
    EXPECT_EQ(fromMatrix->name, "cam");
    expectMatrixNear(matrixToXyz(*fromMatrix), camera.cameraToXYZ);

    // Neither space nor matrix: the built-in space of the data type.
    camera.hasColorSpace = false;
    camera.hasCameraToXYZ = false;
    EXPECT_EQ(camera.getColorSpace(1, false, "custom")->name, "sRGB,D65");
    expectMatrixNear(matrixToXyz(*camera.getColorSpace(1, false, "custom")),
        TrichromaticSpace::sRGB_D65().rgbToXyz);
    EXPECT_EQ(camera.getColorSpace(0, false, "custom")->name, "sRGB,E");
    // Data type 5 gets the equal-energy space here, whereas getMatrixCameraToXYZ answers with
    // zeros.
    EXPECT_EQ(camera.getColorSpace(5, true, "custom")->name, "sRGB,E");
}

TEST(ColorMetaDataColorSpace, CanonicalSpacesGetAReconstruction)
{
    const ColorMetaData fresh;
    // The two calls differ in the second argument alone, so it must be what adds basis spectra.
    const auto plain = boost::dynamic_pointer_cast<const lumf::resource::NonSpectralColorSpec>(
        fresh.getColorSpace(0, false, "custom"));
    const auto canonical = boost::dynamic_pointer_cast<const lumf::resource::NonSpectralColorSpec>(
        fresh.getColorSpace(0, true, "custom"));
    // A failed cast is null; ASSERT stops the test before the pointers are read.
    ASSERT_TRUE(plain && canonical);
    EXPECT_EQ(plain->reconstruction->basisSpectra.values.rows(), 0);
    EXPECT_GT(canonical->reconstruction->basisSpectra.values.rows(), 0);
}

TEST(ColorMetaDataColorSpace, ResponsesGiveASpectralProjectionForBothDataTypes)
{
    using lumf::resource::NonSpectralColorSpec;
    ColorMetaData camera = spectralCamera();
    // spectralCamera leaves the default colour space set, so the name "rig" also shows that the
    // responses come first.
    camera.name = "rig_A";
    for (int dataType : { 0, 1 }) {
        SCOPED_TRACE(dataType);
        const auto plain = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(
            camera.getColorSpace(dataType, false, "custom"));
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->name, "rig");
        EXPECT_EQ(plain->getNumChannels(), 3u);
        EXPECT_TRUE(plain->projection->chromaticities.empty());
        // Without the canonical flag the shared empty reconstruction itself is expected, not just
        // one without spectra.
        EXPECT_EQ(plain->reconstruction, lumf::resource::SpectralReconstructionSpec::getEmpty());
        const ov::SpectrumArray& responses = plain->projection->canonical->spectralResponses;
        // The responses must arrive unchanged, with no resampling or scaling.
        EXPECT_EQ(responses.values, camera.responses.values);

        const auto canonical = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(
            camera.getColorSpace(dataType, true, "custom"));
        ASSERT_TRUE(canonical);
        EXPECT_GT(canonical->reconstruction->basisSpectra.values.rows(), 0);
    }
    // Reflectances are seen under the mean light; illumination data is not.
    const auto material = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(
        camera.getColorSpace(0, false, "x"));
    const auto illumination = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(
        camera.getColorSpace(1, false, "x"));
    ASSERT_TRUE(material && illumination);
    const ov::Spectrum& light = material->projection->canonical->lightSpectrum;
    ASSERT_EQ(light.values.size(), 31u);
    // At 400 the lights are 1 and 0.5, mean 0.75; at 700 they are 1 and 0.8, mean 0.9.
    EXPECT_FLOAT_EQ(light.values[0], 0.75f);
    EXPECT_FLOAT_EQ(light.values[30], 0.9f);
    EXPECT_TRUE(illumination->projection->canonical->lightSpectrum.values.empty());

    // Once responses are present an unknown data type throws, unlike the fallback to equal-energy
    // white without them.
    EXPECT_THROW(camera.getColorSpace(2, false, "custom"), std::runtime_error);
}
