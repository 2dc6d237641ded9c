/*
 * Tests geometries that combine a light and a view direction with an aperture, a name and an
 * illumination. The factories take theta-aspecular angles, polar angles or vectors, and the first
 * two build a name from the angles when none is given. The remaining tests cover access to the
 * directions through emitter and pickup, lookup by name or angle text, equality, cloning and the
 * blank form used for unarchiving. Equality ignores the name, whereas lookup by text accepts
 * either the name or the directions.
 */
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

namespace {

using namespace ov::measurement;
using geometry::DiscAperture;
using geometry::SingleDirection;
using ov::measurement::testing::near;
using Direction = geometry::Direction;

using ov::measurement::testing::daylight;

using ov::measurement::testing::disc;
// The cast to a reference throws std::bad_cast for any other kind of source, so a wrong type fails
// the test instead of going unnoticed. The result refers into the source and must not outlive it.
const Direction& directionOf(const geometry::SampleSourcePtr& source)
{
    return dynamic_cast<const SingleDirection&>(*source).getDirection();
}

TEST(BidirectionalSpotGeometry, FactoriesNameEmptyNamesByTheirAngleForm)
{
    struct Case {
        const char* what;
        ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> geometry;
        std::wstring name;
    };
    // The order of the cases matters, as entries 0 and 4 are used by index after the loop. Polar
    // angles go in as degrees, view before light, but the generated name holds radians: 45 becomes
    // 0.785398. Vectors with an empty name leave the name empty.
    const Case cases[] = {
        { "theta-aspecular",
            BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                45, 15, 0, disc(8), L"", daylight),
            L"45as15" },
        { "azimuth 180",
            BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                45, 15, 180, disc(8), L"", daylight),
            L"45as15" },
        { "azimuth 90",
            BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                45, 15, 90, disc(8), L"", daylight),
            L"45as15az90" },
        { "given name",
            BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                45, 15, 0, disc(8), L"M45", daylight),
            L"M45" },
        { "polar",
            BidirectionalSpotGeometry::fromPolarCoordinates(45, 180, 45, 0, disc(8), L"", daylight),
            L"0.785398, 3.141593, 0.785398, 0.000000" },
        { "polar with name",
            BidirectionalSpotGeometry::fromPolarCoordinates(
                45, 180, 45, 0, disc(8), L"gloss", daylight),
            L"gloss" },
        { "cartesian",
            BidirectionalSpotGeometry::fromCartesianCoordinates(
                { 0, 0, 1 }, { 0, 0, 1 }, disc(8), L"", daylight),
            L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.geometry->getName(), c.name);
    }
    // Rounded to five decimals, the light is at sin(45) = cos(45) = 0.70711, and the view stands
    // at -45 + 15 = -30 degrees.
    const auto& fromAngles = *cases[0].geometry;
    EXPECT_TRUE(near(fromAngles.getLightDirection(), Direction { 0.70711, 0, 0.70711 }, 1e-5));
    EXPECT_TRUE(near(fromAngles.getViewDirection(), Direction { -0.5, 0, 0.86603 }, 1e-5));
    const auto& polar = *cases[4].geometry;
    EXPECT_TRUE(near(polar.getViewDirection(), Direction { -0.70711, 0, 0.70711 }, 1e-5));
    // Built from polar angles, the geometry still answers to the theta-aspecular text, since the
    // text is matched by directions and not by the generated name.
    EXPECT_TRUE(polar.isKnownBy(L"45as0"));
}

TEST(BidirectionalSpotGeometry, EmitterIsTheLightAndPickupTheView)
{
    const auto geometry = BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
        45, 15, 0, disc(8), L"", daylight);
    EXPECT_EQ(directionOf(geometry->getEmitter()), geometry->getLightDirection());
    EXPECT_EQ(directionOf(geometry->getPickup()), geometry->getViewDirection());
    // The same object must come back whatever arguments are passed, because one direction serves
    // the whole geometry. Comparing addresses shows that no new source is made per call.
    EXPECT_EQ(geometry->getEmitter(3, 4).get(), geometry->getEmitter().get());
    EXPECT_EQ(geometry->getPickup(3, 4).get(), geometry->getPickup().get());
    // Going through the base class checks that the general interface reaches the same emitter.
    const Geometry& asGeometry = *geometry;
    EXPECT_EQ(asGeometry.getEmitter().get(), geometry->getEmitter().get());
    EXPECT_EQ(asGeometry.getRows(), 1u);
    EXPECT_FALSE(asGeometry.getStandard().isSet());
}

TEST(BidirectionalSpotGeometry, KnownByNameOrAngleText)
{
    const auto geometry = BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
        45, 15, 0, disc(8), L"Cam A", daylight);
    struct Case {
        std::wstring text;
        bool known;
    };
    // The name is compared without regard to case but as a whole, so "Cam" does not match. Angle
    // texts work although a name was given. Swapped directions, a view one degree off and a
    // trailing blank are refused.
    const Case cases[] = {
        { L"Cam A", true },
        { L"CAM A", true },
        { L"45as15", true },
        { L"45as15az180", true },
        { L"r45as15", false },
        { L"45as16", false },
        { L"Cam", false },
        { L"45as15 ", false },
        { geometry->getPolarCoordinateString(), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry->isKnownBy(c.text), c.known)
            << std::string(c.text.begin(), c.text.end());
}

TEST(BidirectionalSpotGeometry, SameGeometryComparesClassIlluminationDirectionsAndAperture)
{
    // Light angle and azimuth stay fixed at 45 and 0, so cases differ only in the parameters named
    // here.
    const auto make = [](double aspecular, double diameter, const std::wstring& name,
                          Illumination illumination) {
        return BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            45, aspecular, 0, disc(diameter), name, std::move(illumination));
    };
    const GeometryPtr reference = make(15, 8, L"a", daylight);
    // An aspecular angle of 0 puts the view in the mirror direction, the same pair that a gloss
    // angle of 45 gives. Together the two geometries isolate the comparison of classes.
    const GeometryPtr specular = make(0, 8, L"a", daylight);
    const GeometryPtr gloss = GlossGeometry::fromGlossAngle(45, disc(8), L"a", daylight);
    struct Case {
        const char* what;
        GeometryPtr mine, other;
        bool same;
    };
    // Each refused case built by the helper changes a single property of the reference. The
    // reciprocal case passes the reference's view as light and its light as view, which equality
    // does not accept. The gloss pair is tried both ways round, so neither class may accept the
    // other.
    const Case cases[] = {
        { "other name only", reference, make(15, 8, L"b", daylight), true },
        { "aperture within 0.001 mm", reference, make(15, 8.0005, L"a", daylight), true },
        { "clone", reference, reference->clone(), true },
        { "reciprocal", reference,
            BidirectionalSpotGeometry::fromCartesianCoordinates(
                { -0.5, 0, 0.8660254 }, { 0.7071068, 0, 0.7071068 }, disc(8), L"a", daylight),
            false },
        { "other aperture", reference, make(15, 10, L"a", daylight), false },
        { "other illumination", reference, make(15, 8, L"a", StandardIllumination()), false },
        { "other directions", reference, make(25, 8, L"a", daylight), false },
        { "gloss geometry with the same directions", specular, gloss, false },
        { "bidirectional geometry with the same directions", gloss, specular, false },
        { "sphere geometry", reference,
            SphereGeometry::createForReflectance(8, disc(8), 0, daylight), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.mine->isSameGeometry(*c.other), c.same);
    }
}

TEST(BidirectionalSpotGeometry, CloneSharesDirectionsAndAperture)
{
    const auto geometry = BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
        45, 15, 0, disc(8), L"x", daylight);
    const auto copy = geometry->clone();
    // The inner get unwraps the not-null holder and the outer one the shared pointer. The cast
    // brings both addresses to the base type before they are compared.
    EXPECT_NE(copy.get().get(), static_cast<const Geometry*>(geometry.get().get()));
    EXPECT_EQ(copy->getName(), L"x");
    // Equal addresses show that the clone shares its emitter, and below its aperture, with the
    // original, so a change made to a shared part would be seen through both.
    EXPECT_EQ(copy->getEmitter().get(), geometry->getEmitter().get());
    EXPECT_EQ(copy->getAperture().get(), geometry->getAperture().get());
    EXPECT_TRUE(geometry->isSameGeometry(*copy));
    // This works only if a shared pointer owns the clone; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    EXPECT_EQ(copy->shared_from_this().get(), copy.get().get());
}

TEST(BidirectionalSpotGeometry, ArchiveFormHasZeroDirectionsAndPlaceholderAperture)
{
    // The key selects the constructor meant for unarchiving, which takes no directions or
    // aperture. The blank object must still answer these getters, with zero vectors, a diameter of
    // 0 and an empty name.
    const BidirectionalSpotGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getLightDirection(), Direction {});
    EXPECT_EQ(blank.getViewDirection(), Direction {});
    EXPECT_EQ(blank.getApertureDiameter(), 0.0);
    EXPECT_EQ(blank.getName(), L"");
}

} // namespace
