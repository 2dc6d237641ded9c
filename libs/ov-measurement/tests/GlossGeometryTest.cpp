/*
 * Tests gloss geometries, whose light and view directions mirror each other about the surface
 * normal, and the cast that turns a geometry reference back into a shared pointer. The gloss angle
 * drives naming, matching by text and comparison, so most cases start from one geometry at 60
 * degrees and vary the angle or the text. The cast tests use the same geometry, first owned by a
 * shared pointer and then as a copy on the stack.
 */
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

namespace {

using namespace ov::measurement;
using ov::measurement::testing::near;
using Direction = geometry::Direction;

using ov::measurement::testing::daylight;

// With an empty name the geometry names itself after its angle, while a given name is kept.
ov::not_null<std::shared_ptr<GlossGeometry>> glossAt60(const std::wstring& name = L"")
{
    return GlossGeometry::fromGlossAngle(
        60, ov::make_not_null_shared<geometry::DiscAperture>(4.0, L""), name, daylight);
}

TEST(GlossGeometry, GlossAngleGivesMirroredDirectionsAndName)
{
    const auto gloss = glossAt60();
    // sin 60° = 0.86603 and cos 60° = 0.5. The light leans towards +x, the view by the same angle
    // towards -x.
    EXPECT_TRUE(near(gloss->getLightDirection(), Direction { 0.86603, 0, 0.5 }, 1e-5));
    EXPECT_TRUE(near(gloss->getViewDirection(), Direction { -0.86603, 0, 0.5 }, 1e-5));
    EXPECT_NEAR(gloss->getGlossAngle(), 60.0, 1e-12);
    EXPECT_EQ(gloss->getName(), L"60\u00B0");
    EXPECT_EQ(gloss->getGlossAngleString(), L"60\u00B0");
    EXPECT_EQ(gloss->getStandard(), StandardGeometry(L"ASTM_D523_Gloss"));
    EXPECT_TRUE(gloss->getStandard().isKnownValue());
    EXPECT_EQ(glossAt60(L"Gloss 60")->getName(), L"Gloss 60");

    const auto sideways = GlossGeometry::fromPolarCoordinates(
        20, 90, ov::make_not_null_shared<geometry::DiscAperture>(4.0, L""), L"", daylight);
    // Azimuth 90 puts the light on the +y side, so the view has y = -sin 20° = -0.34202 and z =
    // cos 20° = 0.93969.
    EXPECT_TRUE(near(sideways->getViewDirection(), Direction { 0, -0.34202, 0.93969 }, 1e-5));
    EXPECT_EQ(sideways->getName(), L"20\u00B0");
    const auto fromVector = GlossGeometry::fromCartesianCoordinates({ 0.5, 0, 0.8660254 },
        ov::make_not_null_shared<geometry::DiscAperture>(4.0, L""), L"", daylight);
    // The z component 0.8660254 is cos 30°, which gives the name.
    EXPECT_EQ(fromVector->getName(), L"30\u00B0");
}

TEST(GlossGeometry, ToleranceAppliesToTheCosines)
{
    const auto gloss = glossAt60();
    struct Case {
        double angle;
        bool matches;
    };
    // Near 60° a deviation of 0.0001° changes the cosine by about 1.5e-6 and is accepted, while
    // 0.0005° changes it by about 7.6e-6 and is not. The cosine is even, so -60 matches as well.
    for (const Case& c : { Case { 60, true }, Case { 60.0001, true }, Case { 59.9999, true },
             Case { 60.0005, false }, Case { 59.9995, false }, Case { -60, true } }) {
        EXPECT_EQ(gloss->hasGlossAngle(c.angle), c.matches) << c.angle;
    }
    EXPECT_TRUE(gloss->hasSpecularPickup({ -0.86603, 0, 0.5 }));
    // This is the view direction with all signs reversed, and it still counts as specular. The
    // next direction is that of the light, which does not.
    EXPECT_TRUE(gloss->hasSpecularPickup({ 0.86603, 0, -0.5 }));
    EXPECT_FALSE(gloss->hasSpecularPickup({ 0.86603, 0, 0.5 }));
}

TEST(GlossGeometry, KnownByNameAngleTextOrLeadingNumber)
{
    const auto gloss = glossAt60(L"Gloss");
    struct Case {
        std::wstring text;
        bool known;
    };
    // The geometry is named "Gloss", so the numeric texts must match through the angle and not
    // through the name. A leading blank and a plus sign are accepted before the number, but a word
    // is not.
    const Case cases[] = {
        { L"Gloss", true },
        { L"GLOSS", true },
        { L"60", true },
        { L"60\u00B0", true },
        { L" +60\u00B0", true },
        { L"60 deg", true },
        { L"60as0", true },
        { gloss->getPolarCoordinateString(), true },
        { L"60.0005", false },
        { L"20\u00B0", false },
        { L"deg 60", false },
        { L"", false },
        // The leading number decides, whatever follows it.
        { L"60as15", true },
        { L"20as0", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gloss->isKnownBy(c.text), c.known) << std::string(c.text.begin(), c.text.end());
}

TEST(GlossGeometry, SameGeometryAndClone)
{
    const auto gloss = glossAt60();
    // Unlike the base class comparison, a different name does not matter here as long as the angle
    // agrees.
    EXPECT_TRUE(gloss->isSameGeometry(*glossAt60(L"other name")));
    EXPECT_FALSE(gloss->isSameGeometry(*GlossGeometry::fromGlossAngle(
        20, ov::make_not_null_shared<geometry::DiscAperture>(4.0, L""), L"", daylight)));
    const auto copy = gloss->clone();
    EXPECT_TRUE(gloss->isSameGeometry(*copy));
    // The clone shares the pickup object instead of duplicating it.
    EXPECT_EQ(copy->getPickup().get(), gloss->getPickup().get());
    EXPECT_EQ(copy->getStandard(), gloss->getStandard());

    const GlossGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getLightDirection(), Direction {});
    EXPECT_EQ(blank.getApertureDiameter(), 0.0);
}

} // namespace

namespace {

TEST(SharedGeometryCast, SharesOwnershipOfAGlossGeometryAndIsEmptyForOtherKinds)
{
    const auto gloss = glossAt60();
    const Geometry& asGeometry = *gloss;
    const std::shared_ptr<const GlossGeometry> cast = sharedGeometryCast<GlossGeometry>(asGeometry);
    EXPECT_EQ(cast.get(), gloss.get().get());
    const std::shared_ptr<const Geometry> owner = gloss.get();
    // Equal addresses would not prove shared ownership. Neither pointer ordering before the other
    // does: both then use the same control block.
    EXPECT_FALSE(cast.owner_before(owner) || owner.owner_before(cast));
    const auto sphere = SphereGeometry::createForTransmission(
        0.0, ov::make_not_null_shared<geometry::DiscAperture>(2.0, L""), daylight);
    EXPECT_EQ(sharedGeometryCast<GlossGeometry>(*sphere), nullptr);
    // The sphere geometry is refused as gloss but accepted as its base SpotGeometry, so the cast
    // follows the dynamic type.
    EXPECT_NE(sharedGeometryCast<SpotGeometry>(*sphere), nullptr);
}

TEST(SharedGeometryCast, GeometryOwnedByNoSharedPointerIsRefusedWithItsName)
{
    // Copying the geometry does not copy its ownership, so no shared pointer owns this object.
    const GlossGeometry onStack(*glossAt60(L"stack \u00e9\u20ac"));
    try {
        sharedGeometryCast<GlossGeometry>(onStack);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The wide name is narrowed for the message: U+00E9 fits into one byte and becomes \xe9,
        // whereas U+20AC does not fit and becomes a question mark.
        EXPECT_STREQ(error.what(), "trying to cast non-shared geometry stack \xe9?");
    }
}

} // namespace
