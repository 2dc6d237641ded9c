/*
 * Checks the path from a name to a colour matrix: white points and primaries are looked up by name
 * and named back from their values, primaries and a white give the RGB to XYZ matrix and its
 * inverse, and two whites give an adaptation matrix. The matrices act on column vectors, so a
 * colour stands to the right of the matrix. Results are compared with published figures or with
 * what the white must map to, and the special cases with exact equality.
 */
#include <ov/color/ChromaticAdaptation.h>
#include <ov/color/NamedColorimetry.h>
#include <ov/color/RGBConversion.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace {

using ov::Chromaticity;
using ov::ColorMatrix;
using ov::Primaries;

const Primaries sRGB = { { { 0.64f, 0.33f }, { 0.30f, 0.60f }, { 0.15f, 0.06f } } };
// Two of these points have y = 0, where x / y is not finite. The tests below expect an exact
// identity with white E and non-finite elements with D65.
const Primaries xyzPrimaries = { { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, 0.0f } } };
const Chromaticity E = { 1.0f / 3.0f, 1.0f / 3.0f };
const Chromaticity D65 = { 0.3127f, 0.3290f };
const Chromaticity D50 = { 0.3457f, 0.3585f };

TEST(WhitePointNames, LookUpIgnoringCaseButNotBlanks)
{
    struct Case {
        const char* name;
        std::optional<Chromaticity> expected;
    };
    // The whole string has to match apart from case, so one blank before or after makes a name
    // unknown. Unknown names and the empty string give nullopt instead of an error.
    const Case cases[] = {
        { "equalenergy", E },
        { "EE", E },
        { "d65", D65 },
        { "D65", D65 },
        { " D65", std::nullopt },
        { "D65 ", std::nullopt },
        { "f7", { { 0.3129f, 0.3293f } } },
        { "ACES", { { 0.32168f, 0.33767f } } },
        { "", std::nullopt },
        { "D93", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ov::whitepoint::from_name(c.name), c.expected) << '"' << c.name << '"';
}

TEST(WhitePointNames, NameValuesWithinHalfATenThousandthGivingTheFirstName)
{
    struct Case {
        Chromaticity value;
        std::optional<std::string> expected;
    };
    // 0.32903 lies 3e-5 from the y of D65 and is still named, while 0.3291 lies 1e-4 away and is
    // not. FL7 differs from D65 by 2e-4 in x, so the two stay apart. Where several names share a
    // value, as E and EE do, one fixed name comes back.
    const Case cases[] = {
        { { 0.3127f, 0.32903f }, "D65" },
        { { 0.3127f, 0.3291f }, std::nullopt },
        { E, "E" },
        { { 0.3129f, 0.3293f }, "FL7" },
        { { 0.31f, 0.33f }, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ov::whitepoint::get_name(c.value), c.expected)
            << c.value[0] << ", " << c.value[1];
}

TEST(PrimariesNames, LookUpAndNameBackToTheFirstRow)
{
    EXPECT_EQ(ov::primaries::from_name("rec709"), sRGB);
    // "rec709" finds these same primaries, yet naming them gives "sRGB": a lookup followed by
    // naming need not return the name it began with.
    EXPECT_EQ(ov::primaries::get_name(sRGB), "sRGB");
    EXPECT_EQ(ov::primaries::get_name(xyzPrimaries), "XYZ");
    EXPECT_EQ(ov::primaries::from_name("Rec2020 "), std::nullopt);
    Primaries nearlySRGB = sRGB;
    // Only the y of blue moves: 4e-5 off is within the tolerance of 5e-5, and the further 2e-5
    // makes 6e-5, which is outside. One coordinate out of range is enough to lose the name.
    nearlySRGB[2][1] += 4e-5f;
    EXPECT_EQ(ov::primaries::get_name(nearlySRGB), "sRGB");
    nearlySRGB[2][1] += 2e-5f;
    EXPECT_EQ(ov::primaries::get_name(nearlySRGB), std::nullopt);
}

TEST(RGBConversion, SRGBGivesThePublishedMatrix)
{
    // IEC 61966-2-1, printed to four decimals.
    const ColorMatrix published = ColorMatrix::fromRows(
        { 0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f });
    const ColorMatrix toXYZ = ov::conversion_to_XYZ(sRGB, D65);
    ov::test::expectNear(toXYZ, published, 5e-5);
    // The middle row holds the luminance of red, green and blue, so its sum is the Y of RGB white,
    // which has to be 1.
    EXPECT_NEAR(toXYZ(1, 0) + toXYZ(1, 1) + toXYZ(1, 2), 1.0f, 1e-6f);
    ov::test::expectNear(ov::conversion_from_XYZ(sRGB, D65) * toXYZ, ColorMatrix::identity(), 1e-5);
}

TEST(RGBConversion, RGBWhiteMapsToTheWhitePoint)
{
    for (const char* name : { "AdobeRGB", "ProPhotoRGB", "Rec2020", "ACEScg", "P3" }) {
        SCOPED_TRACE(name);
        // The white is an argument of its own, so the same D50 is used with each set of primaries.
        const Chromaticity white = D50;
        const ColorMatrix toXYZ = ov::conversion_to_XYZ(*ov::primaries::from_name(name), white);
        const auto XYZ = toXYZ * ov::MatrixT<float, 3, 1> { 1.0f, 1.0f, 1.0f };
        // A white of chromaticity (x, y) scaled to Y = 1 has X = x / y and Z = (1 - x - y) / y.
        // For D50 that is 0.3457 / 0.3585 = 0.9643 and 0.2958 / 0.3585 = 0.8251.
        EXPECT_NEAR(XYZ[0], white[0] / white[1], 1e-5);
        EXPECT_NEAR(XYZ[1], 1.0f, 1e-5);
        EXPECT_NEAR(XYZ[2], (1 - white[0] - white[1]) / white[1], 1e-5);
    }
}

TEST(RGBConversion, XYZSpaceIsExactlyTheIdentityOnlyWithTheEqualEnergyWhite)
{
    EXPECT_EQ(ov::conversion_to_XYZ(xyzPrimaries, E), ColorMatrix::identity());
    EXPECT_EQ(ov::conversion_from_XYZ(xyzPrimaries, E), ColorMatrix::identity());
    const ColorMatrix withD65 = ov::conversion_to_XYZ(xyzPrimaries, D65);
    bool allFinite = true;
    for (std::size_t i = 0; i < 9; ++i)
        allFinite = allFinite && std::isfinite(withD65[i]);
    EXPECT_FALSE(allFinite);
}

TEST(RGBConversion, SingularPrimariesGiveZeros)
{
    // All three points have y = 0.3 and so lie on one line. They span no triangle, and the matrix
    // made from them cannot be inverted.
    const Primaries collinear = { { { 0.2f, 0.3f }, { 0.3f, 0.3f }, { 0.4f, 0.3f } } };
    EXPECT_EQ(ov::conversion_from_XYZ(collinear, D65), ColorMatrix::zero());
}

TEST(ChromaticAdaptation, BradfordD65ToD50GivesThePublishedMatrix)
{
    // The widely published Bradford D65 -> D50 matrix. It takes its whites
    // from XYZ to five digits, ours come from xy to four: they agree to 3e-4.
    const ColorMatrix published = ColorMatrix::fromRows({ 1.0478112f, 0.0228866f, -0.0501270f,
        0.0295424f, 0.9904844f, -0.0170491f, -0.0092345f, 0.0150436f, 0.7521316f });
    const ColorMatrix adaptation
        = ov::getChromaticAdaptationMatrix(D65, D50, ov::ChromaticAdaptation::Bradford);
    ov::test::expectNear(adaptation, published, 3e-4);
}

TEST(ChromaticAdaptation, MapsTheSourceWhiteToTheDestinationWhite)
{
    // Turns xy into the XYZ of the same chromaticity with Y = 1, the scale on which both whites
    // are compared.
    const auto unitXYZ = [](const Chromaticity& c) {
        return ov::MatrixT<float, 3, 1> { c[0] / c[1], 1.0f, (1 - c[0] - c[1]) / c[1] };
    };
    using M = ov::ChromaticAdaptation;
    for (M method : { M::Bradford, M::Sharp, M::CMCCAT2000, M::CAT02 }) {
        SCOPED_TRACE(int(method));
        const auto adapted = ov::getChromaticAdaptationMatrix(D65, D50, method) * unitXYZ(D65);
        ov::test::expectNear(adapted, unitXYZ(D50), 1e-5);
    }
}

TEST(ChromaticAdaptation, IsTheExactIdentityForEqualWhitesOrNoAdaptation)
{
    EXPECT_EQ(ov::getChromaticAdaptationMatrix(D65, D65, ov::ChromaticAdaptation::Bradford),
        ColorMatrix::identity());
    EXPECT_EQ(ov::getChromaticAdaptationMatrix(D65, D50, ov::ChromaticAdaptation::NoAdaptation),
        ColorMatrix::identity());
    // NaN is unequal even to itself, so passing the same white twice must not count as equal
    // whites and yield an identity that hides the bad input.
    const Chromaticity undefined = { std::numeric_limits<float>::quiet_NaN(), 0.3f };
    EXPECT_NE(
        ov::getChromaticAdaptationMatrix(undefined, undefined, ov::ChromaticAdaptation::CAT02),
        ColorMatrix::identity());
}

} // namespace
