/*
 * Checks image geometries with directed and with diffuse light, and the spot geometries their
 * single pixels turn into. A pixel keeps the image's name and directions and gets an aperture of
 * one pixel's size. Two levels of comparison are told apart: similar images may differ in pixel
 * count, while the same geometry needs equal counts too.
 */
#include "GeometryTestSupport.h"

#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ov::measurement {
namespace {

using geometry::Direction;

using ov::measurement::testing::m0;
const Direction normal { 0.0, 0.0, 1.0 };
// Unit vector 45 degrees from the normal in the x-z plane: sin 45° = cos 45° = sqrt(0.5), so the
// squares add up to 1.
const Direction light45 { std::sqrt(0.5), 0.0, std::sqrt(0.5) };

TEST(BidirectionalImageGeometryTest, KeepsAnEmptyName)
{
    const auto image = BidirectionalImageGeometry::fromCartesianCoordinates(
        { 100, 50 }, { 10.0, 5.0 }, light45, normal, L"", m0);
    // Unlike an annular image, a bidirectional one does not replace an empty name by text made
    // from its angles.
    EXPECT_EQ(image->getName(), L"");
    EXPECT_EQ(image->getAperture()->getName(), L"10.0 x 5.0 mm");
    EXPECT_EQ(image->getColumns(), 100u);
    // The name is empty, so the match comes from the directions. Light at 45 degrees is mirrored
    // to 45 degrees on the other side of the normal, and a view along the normal lies 45 degrees
    // away from that reflection, not 15.
    EXPECT_TRUE(image->isKnownBy(L"45as45"));
    EXPECT_FALSE(image->isKnownBy(L"45as15"));
}

TEST(BidirectionalImageGeometryTest, PixelCountsMakeSimilarImagesDifferent)
{
    const auto image = BidirectionalImageGeometry::fromCartesianCoordinates(
        { 100, 50 }, { 10.0, 5.0 }, light45, normal, L"a", m0);
    // Same area and directions with twice the pixels each way, and another name.
    const auto finer = BidirectionalImageGeometry::fromCartesianCoordinates(
        { 200, 100 }, { 10.0, 5.0 }, light45, normal, L"b", m0);
    // Size, pixel count and name equal those of the first image; only light and view have changed
    // places.
    const auto exchanged = BidirectionalImageGeometry::fromCartesianCoordinates(
        { 100, 50 }, { 10.0, 5.0 }, normal, light45, L"a", m0);
    EXPECT_TRUE(image->isSimilarImageGeometry(*finer));
    EXPECT_FALSE(image->isSameGeometry(*finer));
    EXPECT_TRUE(image->isSameGeometry(*image->clone()));
    EXPECT_FALSE(image->isSimilarImageGeometry(*exchanged));
}

TEST(BidirectionalImageGeometryTest, PixelIsABidirectionalSpot)
{
    const auto image = BidirectionalImageGeometry::fromCartesianCoordinates(
        { 100, 50 }, { 10.0, 5.0 }, light45, normal, L"45as45", m0);
    // The last valid pixel, as columns run from 0 to 99 and rows from 0 to 49.
    const auto pixel = image->getSinglePixelGeometry(99, 49);
    const auto* spot = dynamic_cast<const BidirectionalSpotGeometry*>(pixel.get().get());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getName(), L"45as45");
    EXPECT_TRUE(spot->hasSameDirections(*image, false));
    // A pixel is 10 / 100 = 0.1 mm wide and 5 / 50 = 0.1 mm high, which gives a diagonal of about
    // 0.141 mm.
    EXPECT_NEAR(spot->getAperture()->getDiameterMM(), std::hypot(0.1, 0.1), 1e-12);
    // Column 0 is valid, so the row alone must cause the exception.
    EXPECT_THROW(image->getSinglePixelGeometry(0, 50), std::out_of_range);
}

TEST(DiffuseOrthoImageGeometryTest, PixelIsASpecularIncludedSphereGeometry)
{
    const auto image = DiffuseOrthoImageGeometry::fromCartesianCoordinates(
        { 64, 48 }, { 6.4, 4.8 }, normal, L"d/0", m0);
    const auto pixel = image->getSinglePixelGeometry(3, 2);
    const auto* sphere = dynamic_cast<const SphereGeometry*>(pixel.get().get());
    // Stops the test here, because the checks below dereference the pointer.
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isSpecularIncluded());
    EXPECT_FALSE(sphere->isForTransmission());
    EXPECT_EQ(sphere->getName(), L"d/0");
}

TEST(DiffuseOrthoImageGeometryTest, EmittersAndNamesDoNotCount)
{
    const auto image = DiffuseOrthoImageGeometry::fromCartesianCoordinates(
        { 64, 48 }, { 6.4, 4.8 }, normal, L"a", m0);
    using geometry::IdealDiffuseIllumination;
    // Built through the constructor to get an emitter that the factory call above does not ask
    // for. Pixel count, size and the single direction stay equal, while the cone and the name
    // differ.
    const DiffuseOrthoImageGeometry withCone({ 64, 48 },
        ov::make_not_null_shared<geometry::RectangularAperture>(
            ov::SizeT<double> { 6.4, 4.8 }, L""),
        ov::make_not_null_shared<IdealDiffuseIllumination>(
            IdealDiffuseIllumination::Upper, IdealDiffuseIllumination::DirectionCone(normal, 10.0)),
        ov::make_not_null_shared<geometry::SingleDirection>(normal), L"b", m0);
    EXPECT_TRUE(image->isSameGeometry(withCone));

    // Now the direction changes and the name stays, which is enough to make the images dissimilar.
    const auto tilted = DiffuseOrthoImageGeometry::fromCartesianCoordinates(
        { 64, 48 }, { 6.4, 4.8 }, light45, L"a", m0);
    EXPECT_FALSE(image->isSimilarImageGeometry(*tilted));
}

TEST(DiffuseOrthoImageGeometryTest, KnownOnlyByItsName)
{
    const auto image = DiffuseOrthoImageGeometry::fromCartesianCoordinates(
        { 64, 48 }, { 6.4, 4.8 }, normal, L"Ortho", m0);
    // Upper and lower case do not matter.
    EXPECT_TRUE(image->isKnownBy(L"ortho"));
    // No text of the "as" form is derived from the directions, not even for a direction along the
    // normal.
    EXPECT_FALSE(image->isKnownBy(L"0as0"));
    EXPECT_FALSE(image->isKnownBy(L"45as45"));
}

} // namespace
} // namespace ov::measurement
