/*
 * Checks how colour metadata is derived from the XML of a legacy file. Each test parses a short
 * document and passes it to makeColorMetaData, then looks at which source won: the built-in space,
 * spectral responses, a camera matrix or light spectra. The documents contain just the elements
 * that the choice depends on.
 */
#include <miravel/legacy/LegacyColorMetaData.h>

#include <lumf/resource/TrichromaticSpace.h>

#include "ParsedMetaData.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {
namespace {

using test::parsed;

TEST(LegacyColorMetaData, WithoutColourEntriesItIsSrgbWithEqualEnergyWhite)
{
    const utils::ColorMetaData colour = makeColorMetaData(parsed("<r/>"));
    EXPECT_EQ(colour.name, "sRGB,E");
    EXPECT_TRUE(colour.hasColorSpace);
    // Equal-energy white rather than the default colour metadata's D65.
    EXPECT_EQ(
        colour.colorSpace.rgbToXyz, lumf::resource::TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz);
    EXPECT_NE(colour.colorSpace.rgbToXyz, lumf::resource::TrichromaticSpace::sRGB_D65().rgbToXyz);
}

TEST(LegacyColorMetaData, SystemSpacesTakeResponsesOrTheLowestCameraMatrix)
{
    const utils::ColorMetaData responses = makeColorMetaData(
        parsed("<r><meta><entry name='spectral_colorspace' value='cRGB'/></meta>"
               "<spectralresp><wavelengths>400 500 600</wavelengths>"
               "<response channel='0'>1 0 0</response><response channel='1'>0 1 0</response>"
               "<response channel='2'>0 0 1</response></spectralresp></r>"));
    // One row for each response channel. With responses at hand no camera matrix is set.
    EXPECT_EQ(responses.responses.values.rows(), 3);
    EXPECT_FALSE(responses.hasCameraToXYZ);

    // A minimal calibration shared by both cameras, so that they differ only in id and in the
    // colour matrix.
    const std::string camera = "<calib3d><zoom zoom='9'><intrinsic>1 0 0 0 1 0 0 0 1</intrinsic>"
                               "<translation>0 0 0</translation><rotation>0 0 0</rotation>"
                               "</zoom></calib3d>";
    const utils::ColorMetaData lowestOnly = makeColorMetaData(
        parsed("<r><meta><entry name='colorspace' value='CCRGB'/></meta><cameras>"
               "<camera id='3'>"
            + camera + "</camera><camera id='7'>" + camera
            + "<colormatrices><colormatrix space='xyz'>1 2 3 4 5 6 7 8 9</colormatrix>"
              "</colormatrices></camera></cameras></r>"));
    // Camera 3 has the lowest id but no matrix. The matrix of camera 7 is not used in its place,
    // so the result has none.
    EXPECT_FALSE(lowestOnly.hasCameraToXYZ);
    EXPECT_THROW(
        makeColorMetaData(parsed("<r><meta><entry name='colorspace' value='cRGB2'/></meta></r>")),
        std::runtime_error);
}

TEST(LegacyColorMetaData, LightSpectraAreResampledOntoTheFirstLight)
{
    // Two grids over the same range: steps of 10 give 31 samples, steps of 5 give 61.
    std::string first;
    std::string second;
    std::string values31;
    std::string values61;
    for (int w = 400; w <= 700; w += 10) {
        first += std::to_string(w) + " ";
        values31 += "1 ";
    }
    for (int w = 400; w <= 700; w += 5) {
        second += std::to_string(w) + " ";
        values61 += "2 ";
    }
    const utils::ColorMetaData colour = makeColorMetaData(
        parsed("<r><meta><entry name='colorspace' value='system'/></meta><lights>"
               "<light id='1'><position>0 0 1</position><spectrum><wavelengths>"
            + first + "</wavelengths><spectrum>" + values31
            + "</spectrum></spectrum></light>"
              "<light id='2'><position>0 0 1</position><spectrum><wavelengths>"
            + second + "</wavelengths><spectrum>" + values61
            + "</spectrum></spectrum></light></lights></r>"));
    // The grid of the first light is kept for both.
    EXPECT_EQ(colour.spectra.wavelengths.size(), 31);
    ASSERT_EQ(colour.spectra.values.rows(), 2);
    // Row 1 is the second light and column 10 is the wavelength 400 + 10 * 10 = 500. Its spectrum
    // is 2 everywhere, so resampling must return 2.
    EXPECT_NEAR(colour.spectra.values(1, 10), 2.0f, 1e-6f);
}

} // namespace
} // namespace MIRAVEL::legacy::common
