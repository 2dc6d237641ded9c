/*
 * Tests how ColorSpace is parsed from text, named, rebuilt from its matrix to XYZ and compared.
 * Naming goes by value, so an alias or an omitted white point does not survive a round trip
 * through fromName and getName. Parsed spaces are compared exactly, while those recovered from a
 * matrix need fuzzy_equal.
 */
#include <ov/color/ColorSpace.h>
#include <ov/color/NamedColorimetry.h>
#include <ov/color/RGBConversion.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <limits>

namespace {

using ov::ColorSpace;

TEST(ColorSpaceNames, ParseToTheNamedSpaces)
{
    struct Case {
        const char* text;
        ColorSpace expected;
    };
    // A missing white point falls back to the one belonging to the primaries, such as D50 for
    // ProPhotoRGB. Case is ignored, and so is text after a second comma.
    const Case cases[] = {
        { "sRGB", ColorSpace::sRGB_D65() },
        { "sRGB,D65", ColorSpace::sRGB_D65() },
        { "sRGB,E", ColorSpace::sRGB_EqualEnergy() },
        { "srgb,equalenergy", ColorSpace::sRGB_EqualEnergy() },
        { "xyz", ColorSpace::XYZ() },
        { "sRGB,D65, anything at all", ColorSpace::sRGB_D65() },
        { "Rec709", ColorSpace::sRGB_D65() },
        { "ProPhotoRGB",
            { *ov::primaries::from_name("ProPhotoRGB"), *ov::whitepoint::from_name("D50") } },
        { "ACEScg", { *ov::primaries::from_name("ACEScg"), *ov::whitepoint::from_name("ACES") } },
        { "AdobeRGB,D50",
            { *ov::primaries::from_name("AdobeRGB"), *ov::whitepoint::from_name("D50") } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ColorSpace::fromName(c.text) == c.expected) << c.text;
}

TEST(ColorSpaceNames, ReportTheUnknownTokenQuoted)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Tokens are not trimmed, so a blank becomes part of the name. An empty white point after a
    // comma is an error, unlike a missing one.
    const Case cases[] = {
        { "sRGB, D65", "Unknown white point \" D65\"" },
        { "sRGB,", "Unknown white point \"\"" },
        { "", "Unknown color space \"\"" },
        { ",D65", "Unknown color space \"\"" },
        { " sRGB", "Unknown color space \" sRGB\"" },
        { "CMYK,D65", "Unknown color space \"CMYK\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ov::test::expectRuntimeError([&] { ColorSpace::fromName(c.text); }, c.error);
    }
}

TEST(ColorSpaceNames, NameSpacesWhoseValuesAreInTheTables)
{
    EXPECT_EQ(ColorSpace::fromName("Rec709").getName(), "sRGB,D65");
    EXPECT_EQ(ColorSpace::XYZ().getName(), "XYZ,E");
    EXPECT_EQ(ColorSpace::sRGB_EqualEnergy().getName(), "sRGB,E");
    // Known primaries do not suffice: a white point that is in no table leaves the whole space
    // without a name.
    ColorSpace unnamedWhite = ColorSpace::sRGB_D65();
    unnamedWhite.whitePoint = { 0.31f, 0.33f };
    EXPECT_EQ(unnamedWhite.getName(), std::nullopt);
}

TEST(ColorSpaceMatrix, IdentityIsExactlyTheXYZSpace)
{
    EXPECT_TRUE(ColorSpace::fromMatrixToXYZ(ov::ColorMatrix::identity()) == ColorSpace::XYZ());
}

TEST(ColorSpaceMatrix, RecoversEveryNamedSpaceFromItsMatrix)
{
    for (const char* name : { "sRGB", "AdobeRGB", "WideGamutRGB", "ProPhotoRGB", "P3", "Rec2020",
             "ACEScg", "sRGB,A", "P3,DCI", "Rec2020,FL11" }) {
        SCOPED_TRACE(name);
        const ColorSpace space = ColorSpace::fromName(name);
        const ColorSpace recovered
            = ColorSpace::fromMatrixToXYZ(ov::conversion_to_XYZ(space.primaries, space.whitePoint));
        // Resolution 10000 allows 0.00005 per coordinate for rounding in the matrix round trip.
        EXPECT_TRUE(ov::fuzzy_equal(recovered, space, 10000));
    }
}

TEST(ColorSpaceEquality, FuzzyWithinHalfTheResolutionStepAndNeverWithNaN)
{
    const ColorSpace a = ColorSpace::sRGB_D65();
    ColorSpace b = a;
    // At resolution 100 the limit is half of 0.01, so 0.004 passes and 0.0051 below fails; at
    // resolution 10 the limit is 0.05 and 0.0051 passes.
    b.whitePoint[0] += 0.004f;
    EXPECT_TRUE(ov::fuzzy_equal(a, b, 100));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Set from a again, so that the earlier 0.004 does not add to it.
    b.whitePoint[0] = a.whitePoint[0] + 0.0051f;
    EXPECT_FALSE(ov::fuzzy_equal(a, b, 100));
    EXPECT_TRUE(ov::fuzzy_equal(a, b, 10));

    ColorSpace undefined = a;
    // One NaN coordinate is enough to make a space unequal even to itself.
    undefined.primaries[1][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(undefined == undefined);
    EXPECT_FALSE(ov::fuzzy_equal(undefined, undefined, 100));
}

} // namespace
