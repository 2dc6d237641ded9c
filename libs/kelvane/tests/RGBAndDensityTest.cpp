/*
 * Checks colour-space conversions against known numbers: RGB spaces to and from XYZ, preset
 * descriptors, densities computed from spectra, and Yxy. Converters are either used alone or built
 * from descriptors, which have to be filled in before the converter is constructed. Results land
 * in plain arrays owned by the test and mostly go through one shared three-value comparison.
 * Besides ordinary values, the cases fix the behaviour at the edges: clipping, black, zero
 * luminance and a density type whose table is absent.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/RGBColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvane {
namespace {

// Reads three values from the pointer. A tolerance of 0 turns the check into exact equality, which
// the black cases below rely on.
void expectTriple(const double* actual, double a, double b, double c, double tolerance)
{
    EXPECT_NEAR(actual[0], a, tolerance);
    EXPECT_NEAR(actual[1], b, tolerance);
    EXPECT_NEAR(actual[2], c, tolerance);
}

TEST(RGBColorSpaces, PublishedFormulaValues)
{
    const cColorSpaceSRGB srgb;
    double xyz[3], rgb[3];
    const double white[3] = { 255, 255, 255 };
    srgb.toXYZ(white, xyz);
    expectTriple(xyz, 0.9505, 1.0, 1.089, 1e-12);
    srgb.fromXYZ(xyz, rgb);
    expectTriple(rgb, 255, 255, 255, 1e-2);

    const double grey[3] = { 128, 128, 128 };
    srgb.toXYZ(grey, xyz);
    // A grey is the white scaled by the decoded level. 128 / 255 = 0.50196 decodes to 0.215861 on
    // the sRGB curve, and 0.215861 * 0.9505 gives X = 0.205175. The Adobe RGB curve decodes the
    // same code value to 0.219636, so the two results must differ.
    expectTriple(xyz, 0.205175, 0.215861, 0.235072, 1e-6);
    cColorSpaceAdobeRGB().toXYZ(grey, xyz);
    expectTriple(xyz, 0.208757, 0.219636, 0.239199, 1e-6);

    const double black[3] = { 0, 0, 0 };
    cColorSpaceAdobeRGB().fromXYZ(black, rgb);
    expectTriple(rgb, 0, 0, 0, 0);
    const double adobeWhite[3] = { 0.95046, 0.99999, 1.08906 };
    cColorSpaceAdobeRGB().fromXYZ(adobeWhite, rgb);
    expectTriple(rgb, 255, 255, 255, 0.05);
}

TEST(RGBColorSpaces, OutOfGamutClipsExceptLinear)
{
    const double saturated[3] = { 0.1, 0.5, 0.9 }; // far outside sRGB
    double rgb[3], linear[3];
    cColorSpaceSRGB().fromXYZ(saturated, rgb);
    cColorSpaceLinearSRGB().fromXYZ(saturated, linear);
    // With the sRGB matrix, red is about 3.24 * 0.1 - 1.54 * 0.5 - 0.50 * 0.9 = -0.89. The linear
    // space must hand this negative value on, while the encoded space clips it to exactly 0.
    EXPECT_LT(linear[0], 0.0);
    EXPECT_EQ(rgb[0], 0.0);
    const double bright[3] = { 2.0, 2.0, 2.0 };
    cColorSpaceSRGB().fromXYZ(bright, rgb);
    EXPECT_NEAR(rgb[1], 255.0, 1e-9);
    cColorSpaceLinearSRGB().fromXYZ(bright, linear);
    EXPECT_GT(linear[1], 1.0);
}

TEST(RGBColorSpaces, LinearRimmRoundTripsWithinItsPrintedDigits)
{
    const cColorSpaceLinearRIMM rimm;
    const double rgb[3] = { 0.2, 0.7, 0.4 };
    double xyz[3], back[3];
    rimm.toXYZ(rgb, xyz);
    rimm.fromXYZ(xyz, back);
    expectTriple(back, 0.2, 0.7, 0.4, 1e-3);
    const double white[3] = { 1, 1, 1 };
    rimm.toXYZ(white, xyz);
    expectTriple(xyz, 0.9642, 1.0, 0.8249, 1e-4); // D50
}

TEST(DescriptorPresets, WhitesAndRanges)
{
    ColorSpaceStruct d;
    initSRGBDescriptor(d);
    EXPECT_EQ(d.m_type, 29);
    expectTriple(d.m_whitePoint, 0.9505, 1.0, 1.089, 1e-12);
    EXPECT_EQ(d.getMax(2), 255.0);
    initAdobeRGBDescriptor(d);
    expectTriple(d.m_whitePoint, 0.9504695, 1.0, 1.0890709, 1e-7);
    initXYZRangedDescriptor(d);
    EXPECT_EQ(d.getMax(1), 100.0);
    initSpectralD50Descriptor360(d);
    EXPECT_EQ(d.getNumberOfDataElements(), 43);
    EXPECT_TRUE(d.m_useIlluminant);
}

TEST(Density, UniformHalfReflectanceOnEveryGrid)
{
    for (double step : { 10.0, 5.0, 20.0 }) {
        ColorSpaceStruct spectral;
        spectral.setType(kSpaceSpectral);
        spectral.spectStart = 380;
        spectral.spectEnd = 780;
        spectral.spectStep = step;
        ColorSpaceStruct destination;
        destination.setType(kSpaceDensity);
        const cColorSpaceDensity density(destination, spectral);
        // The buffer takes its size from the descriptor because convert() gets a bare pointer.
        // From 380 to 780 that is 41 bands at 10 nm, 81 at 5 nm and 21 at 20 nm. A flat
        // reflectance of 0.5 has density -log10(0.5) = 0.30103 whatever the weights, so all four
        // outputs share one expected value.
        std::vector<double> half(spectral.getNumberOfBands(), 0.5);
        double out[4];
        density.convert(half.data(), out);
        // 20 nm samples the peaked weights more coarsely: close, not halved.
        const double tolerance = step == 20.0 ? 0.03 : 1e-4;
        for (double d : out)
            EXPECT_NEAR(d, 0.30103, tolerance) << step;
    }
}

TEST(Density, IsoDensityNamesTheMissingTable)
{
    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    ColorSpaceStruct destination;
    destination.setType(99);
    try {
        cColorspaceDensityISO iso(destination, spectral);
        FAIL() << "built without its table";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ISO 5-3 Status T"), std::string::npos) << e.what();
    }
    // A type that is not an ISO density needs no table: construction succeeds and the object
    // reports zero channels instead of throwing.
    destination.setType(kSpaceLab);
    EXPECT_EQ(cColorspaceDensityISO(destination, spectral).numberOfChannels(), 0);
}

TEST(Yxy, BlackTakesTheWhiteChromaticity)
{
    ColorSpaceStruct d;
    initYxyDescriptor(d);
    const cColorSpaceYxy yxy(d);
    const double black[3] = { 0, 0, 0 };
    double out[3];
    yxy.fromXYZ(black, out);
    // X + Y + Z is 0 for black, so x and y would be 0 / 0. The white's chromaticity stands in for
    // them, and the output order is Y, x, y.
    expectTriple(out, 0.0, 0.345669, 0.358496, 1e-6);
    // Here y = 0 would be the divisor in X = x * Y / y. The result must be exact zeros, even
    // though Y is 0.5.
    const double flat[3] = { 0.5, 0.3, 0.0 };
    yxy.toXYZ(flat, out);
    expectTriple(out, 0, 0, 0, 0);
    // The sum is 1.2, so the middle step is Y = 0.4, x = 0.25, y = 0.3333, and going back gives X
    // = 0.25 * 0.4 / 0.3333 = 0.3.
    const double xyz[3] = { 0.3, 0.4, 0.5 };
    double back[3];
    yxy.fromXYZ(xyz, out);
    yxy.toXYZ(out, back);
    expectTriple(back, 0.3, 0.4, 0.5, 1e-15);
}

} // namespace
} // namespace kelvane
