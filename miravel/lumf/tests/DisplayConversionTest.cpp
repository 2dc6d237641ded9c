/*
 * Tests the conversion of spectral, RGB and XYZ values to nonlinear sRGB display values, either
 * through a target space (illuminant, white point, primaries and mode) or by way of XYZ with an
 * optional white. Most tests go through `toDisplay`, which runs the conversion with the fixture's
 * one encoder and checks the returned flag. The expected values come from the transfer function,
 * from the encoder called directly, from a second conversion that must agree, or from a reference
 * file. A missing colour specification still yields output, but with a false result and a logged
 * warning, so those tests check all three.
 */
#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <lumf/resource/DisplayConversion.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/TargetColorSpace.h>

#include <ov/base/StringConversion.h>
#include <ov/color/Wavelengths.h>

#include "LumfLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumf::resource;

namespace {

// Compared whole with the captured log lines, so it must match the library's message letter for
// letter.
const std::wstring kFallbackWarning = L"transform to ColorSpaceNonlinear: invalid/unsupported "
                                      L"source color spec; falling back to sRGB,E assumption (if "
                                      L"applicable)";

// Views `values` as pixels of `stride` channels each. The range only points into the vector, which
// must outlive it.
ov::StridedRange<const float*> range(const std::vector<float>& values, std::size_t stride)
{
    return { values.data(), stride, values.data() + values.size() };
}

/// A spectral colour specification on 380 to 730 nm in 10 nm steps (36 channels).
ColorSpecPtr visibleSpectral()
{
    // The step gives (730 - 380) / 10 + 1 = 36 channels. The tests below write 36 as their stride
    // and the reference file has 36 columns of reflectance, so a change here must reach them too.
    return ColorSpec::makeSpectral(
        ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval(10.0f)), "visible");
}

class DisplayConversion : public ::testing::Test {
protected:
    // The display's white is D65 whatever the target's illuminant, so data under A, D50 or E has
    // to be adapted to it.
    const ColorSpaceNonlinear_sRGB encoder { false, 0,
        whitePointOfIlluminant(Illuminant(Illuminant::D65)) };
    const TargetColorSpace d65 = sRGBSpaceForIlluminant(Illuminant(Illuminant::D65), 1);

    /// Encodes `values` (3 channels per pixel) from `spec` into `target`.
    std::vector<float> toDisplay(const std::vector<float>& values, std::size_t stride,
        const ColorSpecPtr& spec, const TargetColorSpace& target, bool expected = true)
    {
        // One output pixel of three channels for each input pixel: 72 values at stride 36 are 2
        // pixels and give 6 outputs. The filling of -7 lies outside the encoded range of 0 to 1,
        // so a channel left unwritten stands out.
        std::vector<float> out(values.size() / stride * 3, -7.0f);
        // A wrong flag is a non-fatal failure, so the caller still gets the output and can compare
        // it.
        EXPECT_EQ(transformToColorSpaceNonlinear(
                      encoder, range(values, stride), { out.data(), 3 }, spec, target, 1),
            expected);
        return out;
    }
};

TEST(TargetColorSpace, SRGBPrimariesUnderTheIlluminant)
{
    const TargetColorSpace space = sRGBSpaceForIlluminant(Illuminant(Illuminant::D50), 2);
    EXPECT_EQ(space.illuminant, Illuminant(Illuminant::D50));
    EXPECT_EQ(space.whitePoint, whitePointOfIlluminant(Illuminant(Illuminant::D50)));
    // Only the white point follows the illuminant; the primaries under D50 are those of sRGB,E.
    EXPECT_EQ(space.primaries, TrichromaticSpace::sRGB_EqualEnergy().colorSpace.primaries);
    // The first index picks the primary, the second x or y: this is red's x, the next line blue's
    // y.
    EXPECT_NEAR(space.primaries[0][0], 0.64f, 1e-6);
    EXPECT_NEAR(space.primaries[2][1], 0.06f, 1e-6);
    EXPECT_EQ(space.mode, 2);

    // Caught by hand, as the message is checked too. FAIL() returns from the test and throws
    // nothing, so the handler below cannot swallow it.
    try {
        sRGBSpaceForIlluminant(Illuminant(std::wstring(L"Moonlight")), 1);
        FAIL() << "no white point for an unknown illuminant";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unknown illuminant Moonlight");
    }
}

TEST(TargetColorSpace, CanonicalProjectionOfTheSpace)
{
    const TargetColorSpace space = sRGBSpaceForIlluminant(Illuminant(Illuminant::D65), 1);
    const CanonicalSpectralProjectionSpecPtr projection
        = makeCanonicalProjectionForSpace(0, {}, 0, space, space.whitePoint);
    ASSERT_TRUE(projection);
    EXPECT_EQ(projection->observer, CIEObserver(CIEObserver::CIE1931_2Degree));
    EXPECT_EQ(projection->method, TristimulusMethod(TristimulusMethod::Default));
    EXPECT_EQ(projection->illuminant, Illuminant(Illuminant::D65));
    const float x = space.whitePoint[0], y = space.whitePoint[1];
    ASSERT_EQ(projection->illuminantNormalization.size(), 3);
    // The normalization is the XYZ of the white scaled to Y = 1: X = x / y and Z = (1 - x - y) /
    // y. For D65, with x near 0.3127 and y near 0.3290, that is about 0.95 and 1.09.
    EXPECT_FLOAT_EQ(projection->illuminantNormalization[0], x / y);
    EXPECT_FLOAT_EQ(projection->illuminantNormalization[1], 1.0f);
    EXPECT_FLOAT_EQ(projection->illuminantNormalization[2], (1.0f - x - y) / y);
    EXPECT_FALSE(projection->weightedResponses.values.size() == 0);

    // Indexes outside the tables give none.
    const CanonicalSpectralProjectionSpecPtr unnamed
        = makeCanonicalProjectionForSpace(7, { 1.0f }, 4, space, space.whitePoint);
    // An unknown index leaves its field unset but still yields a projection, which keeps the
    // observer parameters it was given.
    EXPECT_FALSE(unnamed->observer.isSet());
    EXPECT_FALSE(unnamed->method.isSet());
    EXPECT_EQ(unnamed->observerParameters, std::vector<float> { 1.0f });
}

// sRGB,E values under D65 are read as sRGB values: the display shows them
// through the transfer function alone.
TEST_F(DisplayConversion, SRGBDataUnderD65IsEncodedChannelByChannel)
{
    const std::vector<float> in
        = { 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.2f, 0.7f, 0.05f, 0.0f, 0.0f, 1.0f };
    const std::vector<float> out = toDisplay(in, 3, ColorSpec::sRGB_E(), d65);
    // The sRGB curve worked out by hand, independent of encodeComponent: 1.055 * 0.5^(1 / 2.4) -
    // 0.055 is about 0.7354.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], 0.7353569f, 1e-4) << k;
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], ColorSpaceNonlinear_sRGB::encodeComponent(in[i]), 1e-4) << i;
}

TEST_F(DisplayConversion, FlatSpectrumIsDisplayWhiteOnTheExactPath)
{
    const ColorSpecPtr spectral = visibleSpectral();
    // Two pixels of 36 channels, reflecting all and half of the light. A flat reflectance has the
    // illuminant's own colour, so after adaptation it is neutral: linear 1 encodes to 1 and linear
    // 0.5 to 0.7354.
    std::vector<float> in(2 * 36, 1.0f);
    std::fill(in.begin() + 36, in.end(), 0.5f);
    for (const int mode : { 1, 2 }) {
        const std::vector<float> out = toDisplay(
            in, 36, spectral, sRGBSpaceForIlluminant(Illuminant(Illuminant::D65), mode));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(out[k], 1.0f, 1e-4) << mode << " " << k;
            EXPECT_NEAR(out[3 + k], 0.7353569f, 1e-4) << mode << " " << k;
        }
    }
}

// Reflectances integrated under the target's illuminant by numpy from the
// CIE tables give XYZ relative to the illuminant's white; the display shows
// that XYZ adapted to its own white.
TEST_F(DisplayConversion, ExactPathAgreesWithIntegratedReference)
{
    std::ifstream reference(LUMF_EXACT_DISPLAY_REFERENCE);
    ASSERT_TRUE(reference) << LUMF_EXACT_DISPLAY_REFERENCE;
    const ColorSpecPtr spectral = visibleSpectral();
    std::string line;
    int cases = 0;
    while (std::getline(reference, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<float> reflectance(36);
        for (float& value : reflectance)
            fields >> value;
        float ratios[3];
        for (float& ratio : ratios)
            fields >> ratio;
        // A failed read leaves the stream failed, so this one check after the last field catches a
        // short or malformed line, an empty one included.
        ASSERT_TRUE(fields) << line;

        const Illuminant illuminant(ov::utf8_to_wstring(name));
        const ov::Chromaticity white = whitePointOfIlluminant(illuminant);
        // The ratios are relative to the illuminant's white, so each is multiplied by that white's
        // X, Y or Z at Y = 1; ratios of 1, 1, 1 would give the white itself.
        const std::vector<float> xyz = { ratios[0] * white[0] / white[1], ratios[1],
            ratios[2] * (1.0f - white[0] - white[1]) / white[1] };
        std::vector<float> expected(3);
        // The values are XYZ already, so no RGB matrix is passed; `white` is what the encoder
        // adapts from.
        encoder.encode(range(xyz, 3), { expected.data(), 3 }, nullptr, nullptr, white);
        const std::vector<float> out
            = toDisplay(reflectance, 36, spectral, sRGBSpaceForIlluminant(illuminant, 1));
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k], expected[k], 2e-3) << name << " case " << cases << " " << k;
        ++cases;
    }
    // An empty reference file would pass the loop without a single comparison. A line added to the
    // file needs this count raised.
    EXPECT_EQ(cases, 6);
}

// The exact path integrates under the target's illuminant; the fallback
// path reads the channels as RGB under E. A spectrum that is not flat tells
// them apart, and mode 0 never takes the exact path.
TEST_F(DisplayConversion, ModeChoosesThePath)
{
    const ColorSpecPtr spectral = visibleSpectral();
    std::vector<float> in(36);
    // Channel i lies at 380 + 10 * i nm, so the step up from 0.1 to 0.8 falls at channel 18, which
    // is 560 nm.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = i < 18 ? 0.1f : 0.8f; // reddish
    const TargetColorSpace underAExact = sRGBSpaceForIlluminant(Illuminant(Illuminant::A), 1);
    const TargetColorSpace underAFallback = sRGBSpaceForIlluminant(Illuminant(Illuminant::A), 0);
    const std::vector<float> exact = toDisplay(in, 36, spectral, underAExact);
    const std::vector<float> fallback = toDisplay(in, 36, spectral, underAFallback);
    const std::vector<float> exactAgain
        = toDisplay(in, 36, spectral, sRGBSpaceForIlluminant(Illuminant(Illuminant::A), 2));
    // Exact equality, without a tolerance: for spectral data modes 1 and 2 must run the same
    // computation.
    EXPECT_EQ(exact, exactAgain);
    EXPECT_GT(std::abs(exact[0] - fallback[0]) + std::abs(exact[2] - fallback[2]), 0.01f);
    // Red stays above blue either way.
    EXPECT_GT(exact[0], exact[2]);
    EXPECT_GT(fallback[0], fallback[2]);

    // A non-spectral colour specification takes the fallback path in mode 1, not in mode 2.
    const std::vector<float> rgb = { 0.9f, 0.2f, 0.1f };
    const std::vector<float> rgbMode1 = toDisplay(rgb, 3, ColorSpec::sRGB_E(), underAExact);
    const std::vector<float> rgbMode0 = toDisplay(rgb, 3, ColorSpec::sRGB_E(), underAFallback);
    EXPECT_EQ(rgbMode1, rgbMode0);
}

// Without a transform the data is read as sRGB,E, the output written, the
// result false and the fallback reported.
TEST_F(DisplayConversion, MissingTransformFallsBackToSRGBE)
{
    const std::vector<float> in = { 0.3f, 0.6f, 0.9f, 0.04f, 0.5f, 0.2f };
    // sRGB,E itself, read as RGB.
    const std::vector<float> asSRGB = toDisplay(
        in, 3, ColorSpec::sRGB_E(), sRGBSpaceForIlluminant(Illuminant(Illuminant::A), 0));
    for (const int mode : { 0, 1, 2 }) {
        // A new capture for each mode, so that the lines of one conversion are not counted with
        // the next.
        LumfLogCapture log;
        const std::vector<float> out = toDisplay(
            in, 3, ColorSpecPtr {}, sRGBSpaceForIlluminant(Illuminant(Illuminant::A), mode), false);
        for (std::size_t i = 0; i < in.size(); ++i)
            EXPECT_NEAR(out[i], asSRGB[i], 1e-5) << mode << " " << i;
        // Exactly one line, though the input has two pixels: the warning is given once a call, not
        // once a pixel.
        EXPECT_EQ(log.lines(), std::vector<std::wstring> { kFallbackWarning }) << mode;
    }
}

// Under E the fallback matrix is the sRGB,E matrix: the values are sRGB,E
// colours adapted from E to the display's white.
TEST_F(DisplayConversion, FallbackUnderEIsTheSRGBEMatrix)
{
    const std::vector<float> in = { 0.3f, 0.6f, 0.9f, 1.0f, 1.0f, 1.0f };
    const ov::Chromaticity whiteE = whitePointOfIlluminant(Illuminant(Illuminant::E));
    const TargetColorSpace e = sRGBSpaceForIlluminant(Illuminant(Illuminant::E), 0);
    LumfLogCapture log;
    const std::vector<float> out = toDisplay(in, 3, ColorSpecPtr {}, e, false);
    std::vector<float> expected(in.size());
    // The reference takes the same steps directly: the matrix leads from RGB to XYZ, and the
    // encoder adapts from the white of E.
    encoder.encode(range(in, 3), { expected.data(), 3 }, nullptr,
        &TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz, whiteE);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-5) << i;
    // The white of E is adapted to the display's white.
    for (std::size_t k = 3; k < 6; ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-4) << k;
}

TEST_F(DisplayConversion, ErrorsAreLoggedNotThrown)
{
    const std::vector<float> in = { 0.3f, 0.6f, 0.9f };
    // Room for two full pixels, so the conversion is refused for its stride of 2, too small for
    // three channels, and not for a lack of memory.
    std::vector<float> out(6, -7.0f);
    LumfLogCapture log;
    EXPECT_FALSE(transformToColorSpaceNonlinear(
        encoder, range(in, 3), { out.data(), 2 }, ColorSpec::sRGB_E(), d65, 1));
    EXPECT_FALSE(transformToColorSpaceNonlinearViaXYZ(
        encoder, range(in, 3), { out.data(), 2 }, ColorSpec::sRGB_E(), std::nullopt, 1));
    const std::wstring error
        = L"transform to ColorSpaceNonlinear: Stride of given range is too small";
    EXPECT_EQ(log.lines(), (std::vector<std::wstring> { error, error }));
    // The stride is checked before anything is written: after both calls the filling is still
    // there.
    EXPECT_EQ(out, std::vector<float>(6, -7.0f));
}

TEST_F(DisplayConversion, ViaXYZ)
{
    // The XYZ of the display's white (Y = 1) is display white.
    const ov::Chromaticity d65White = encoder.getWhitePoint();
    const float x = d65White[0], y = d65White[1];
    const std::vector<float> white = { x / y, 1.0f, (1.0f - x - y) / y };
    std::vector<float> out(3);
    EXPECT_TRUE(transformToColorSpaceNonlinearViaXYZ(
        encoder, range(white, 3), { out.data(), 3 }, ColorSpec::XYZ_E(), std::nullopt, 1));
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-4) << k;

    // sRGB,E values relative to E equal the target space of E.
    const std::vector<float> in = { 0.3f, 0.6f, 0.9f, 0.04f, 0.5f, 0.2f };
    const ov::Chromaticity whiteE = whitePointOfIlluminant(Illuminant(Illuminant::E));
    std::vector<float> viaXyz(in.size());
    // The white of E is passed explicitly here; in the comparison below it comes with the target
    // space.
    EXPECT_TRUE(transformToColorSpaceNonlinearViaXYZ(
        encoder, range(in, 3), { viaXyz.data(), 3 }, ColorSpec::sRGB_E(), whiteE, 1));
    const std::vector<float> viaTarget = toDisplay(
        in, 3, ColorSpec::sRGB_E(), sRGBSpaceForIlluminant(Illuminant(Illuminant::E), 1));
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(viaXyz[i], viaTarget[i], 1e-5) << i;

    // Without a transform, sRGB,E again, with the warning and false.
    LumfLogCapture log;
    std::vector<float> fallback(in.size());
    EXPECT_FALSE(transformToColorSpaceNonlinearViaXYZ(
        encoder, range(in, 3), { fallback.data(), 3 }, ColorSpecPtr {}, whiteE, 1));
    EXPECT_EQ(log.lines(), std::vector<std::wstring> { kFallbackWarning });
    // The data was declared as sRGB,E above, so the assumption made without a specification gives
    // the same numbers; only the flag and the warning tell the two apart.
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(fallback[i], viaXyz[i], 1e-5) << i;
}

} // namespace
