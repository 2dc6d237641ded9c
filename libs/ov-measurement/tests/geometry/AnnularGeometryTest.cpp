/*
 * Builds annular spot and image geometries from a light angle and a view angle and checks what
 * follows from them: name, directions, text matching, comparison and single pixels. Spots and
 * images share the same angle rules, so a pixel taken from an image must come back as an annular
 * spot with the image's angles. Angles are compared with a tolerance of about a tenth of a degree,
 * both between geometries and against text.
 */
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>

#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>

#include "GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace ov::measurement {
namespace {

using ov::measurement::testing::m0;

using ov::measurement::testing::disc;

TEST(AnnularGeometryTest, FortyFiveZeroFromAngles)
{
    // The name argument is empty, so the geometry takes its angle text as its name.
    const auto geometry = AnnularSpotGeometry::fromAngles(45, 0, disc(4.0), L"", m0);
    EXPECT_EQ(geometry->getName(), L"45°/0°");
    EXPECT_DOUBLE_EQ(geometry->getLightAngle(), 45.0);
    EXPECT_DOUBLE_EQ(geometry->getViewAngle(), 0.0);
    EXPECT_TRUE(geometry->isRotationalSymmetric());
    EXPECT_TRUE(
        testing::near(geometry->getViewDirection(), geometry::Direction { 0.0, 0.0, 1.0 }, 1e-12));
}

TEST(AnnularGeometryTest, TiltedView)
{
    const auto geometry = AnnularSpotGeometry::fromAngles(45, 8, disc(4.0), L"", m0);
    // The view is tilted within the x-z plane: sin 8° = 0.13917 and cos 8° = 0.99027. The
    // tolerance of 1e-5 allows for the five digits written here.
    EXPECT_TRUE(testing::near(
        geometry->getViewDirection(), geometry::Direction { 0.13917, 0.0, 0.99027 }, 1e-5));
    EXPECT_FALSE(geometry->isRotationalSymmetric());
    EXPECT_EQ(geometry->getAngleString(), L"45°/8°");
}

TEST(AnnularGeometryTest, TextsThatNameTheStandardGeometry)
{
    const auto geometry = AnnularSpotGeometry::get45_0(disc(4.0), m0);
    EXPECT_EQ(geometry->getName(), L"45_0");
    // Besides its own name, the geometry answers to text holding its two angles. 45.05/0.05 is
    // 0.05 degrees off in both and still matches.
    for (const wchar_t* text : { L"45_0", L"45°/0°", L"45.05/0.05", L"45/0", L" +45/0" })
        EXPECT_TRUE(geometry->isKnownBy(text)) << ::testing::PrintToString(std::wstring(text));
    // 45.2 is too far off, one or three numbers are not a pair, and 0/45 fails because the light
    // angle comes first.
    for (const wchar_t* text : { L"45.2/0", L"45", L"45/0/0", L"0/45" })
        EXPECT_FALSE(geometry->isKnownBy(text)) << ::testing::PrintToString(std::wstring(text));
}

TEST(AnnularGeometryTest, AnglesFromText)
{
    using Angles = std::optional<std::pair<double, double>>;
    struct Case {
        const wchar_t* text;
        Angles angles;
    };
    // Empty parts between slashes are skipped, so "//45//8//" leaves 45 and 8. Each part is read
    // from its start and trailing characters are ignored, but a part without a leading number or a
    // count other than two gives no angles.
    const Case cases[] = {
        { L"45°/0°", std::pair { 45.0, 0.0 } },
        { L"45xyz/0", std::pair { 45.0, 0.0 } },
        { L"//45//8//", std::pair { 45.0, 8.0 } },
        { L"45/0/0", std::nullopt },
        { L"abc/0", std::nullopt },
        { L"45", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnnularGeometry::convertStringToAngles(c.text), c.angles)
            << ::testing::PrintToString(std::wstring(c.text));
}

TEST(AnnularGeometryTest, SameGeometryWithinATenthOfADegree)
{
    const geometry::AperturePtr aperture = disc(4.0);
    const auto reference = AnnularSpotGeometry::fromAngles(45, 0, aperture, L"a", m0);
    EXPECT_TRUE(
        reference->isSameGeometry(*AnnularSpotGeometry::fromAngles(45.05, 0, aperture, L"b", m0)));
    // The names agree here, but 0.2 degrees is beyond the tolerance.
    EXPECT_FALSE(
        reference->isSameGeometry(*AnnularSpotGeometry::fromAngles(45.2, 0, aperture, L"a", m0)));
    EXPECT_FALSE(
        reference->isSameGeometry(*AnnularSpotGeometry::fromAngles(45, 0, disc(6.0), L"a", m0)));
    // Angles, aperture and name agree; the illumination alone makes the difference.
    EXPECT_FALSE(reference->isSameGeometry(*AnnularSpotGeometry::fromAngles(
        45, 0, aperture, L"a", StandardIllumination(StandardIllumination::LED))));
}

TEST(AnnularGeometryTest, ImageAndItsPixels)
{
    const auto image
        = AnnularImageGeometry::fromAngles({ 640, 480 }, { 32.0, 24.0 }, 45, 0, L"", m0);
    EXPECT_EQ(image->getName(), L"45°/0°");
    EXPECT_EQ(image->getAperture()->getName(), L"32.0 x 24.0 mm");
    EXPECT_EQ(image->getRows(), 480u);
    EXPECT_EQ(image->getEmitter(5, 7), image->getEmitter());

    const auto pixel = image->getSinglePixelGeometry(0, 0);
    // The first get leaves the not_null wrapper and the second the shared pointer, since
    // dynamic_cast needs a raw pointer.
    const auto* annularPixel = dynamic_cast<const AnnularSpotGeometry*>(pixel.get().get());
    ASSERT_NE(annularPixel, nullptr);
    EXPECT_EQ(pixel->getName(), L"45°/0°");
    EXPECT_DOUBLE_EQ(annularPixel->getLightAngle(), 45.0);
    EXPECT_DOUBLE_EQ(annularPixel->getViewAngle(), 0.0);
    // One pixel measures 32 / 640 = 0.05 mm by 24 / 480 = 0.05 mm, and the diameter of a rectangle
    // is its diagonal, about 0.0707 mm.
    EXPECT_NEAR(pixel->getAperture()->getDiameterMM(), std::hypot(0.05, 0.05), 1e-12);
    // Columns run from 0 to 639, so 640 is the first one outside.
    EXPECT_THROW(image->getSinglePixelGeometry(640, 0), std::out_of_range);
}

TEST(AnnularGeometryTest, ImagesOfOtherSizeAreSimilarButNotTheSame)
{
    const auto image
        = AnnularImageGeometry::fromAngles({ 640, 480 }, { 32.0, 24.0 }, 45, 0, L"", m0);
    // Half the pixels on half the size keeps the pixel pitch at 0.05 mm.
    const auto smaller
        = AnnularImageGeometry::fromAngles({ 320, 240 }, { 16.0, 12.0 }, 45, 0, L"", m0);
    EXPECT_TRUE(image->isSameGeometry(*image->clone()));
    EXPECT_TRUE(image->isSimilarImageGeometry(*smaller));
    EXPECT_FALSE(image->isSameGeometry(*smaller));
    // The angles agree, but a spot is not an image geometry.
    EXPECT_FALSE(image->isSimilarImageGeometry(*AnnularSpotGeometry::get45_0(disc(4.0), m0)));
}

} // namespace
} // namespace ov::measurement
