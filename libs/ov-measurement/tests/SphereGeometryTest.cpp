/*
 * Builds sphere geometries through the reflectance and transmission factories and checks what
 * follows from their arguments: the name, the lit hemisphere and the cone of light cut out around
 * the mirrored view. Reflectance with a positive cone angle excludes the specular part, otherwise
 * it is included. Further tests cover lookup by name, comparison with other geometries and the
 * blank object made with an unarchiving key. Angles are in degrees, and directions are unit
 * vectors whose z axis is the surface normal.
 */
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

#include <cmath>

namespace {

using namespace ov::measurement;
using geometry::IdealDiffuseIllumination;
using ov::measurement::testing::near;
using Direction = geometry::Direction;

// Shared by the tests below, so that two geometries differ in illumination only where a case says
// so.
const StandardIllumination incandescent(StandardIlluminationBase::M0_Incandescent);

using ov::measurement::testing::disc;
// The arc cosine of -1 is pi, so 180 degrees gives pi and 8 degrees about 0.1396.
double rad(double degrees)
{
    return degrees / 180 * std::acos(-1.0);
}

// The cast to a reference throws std::bad_cast if the emitter is of another class, which fails the
// test instead of yielding a null pointer.
const IdealDiffuseIllumination& emitterOf(const SphereGeometry& sphere)
{
    return dynamic_cast<const IdealDiffuseIllumination&>(*sphere.getEmitter());
}

TEST(SphereGeometry, FactoriesNameAndShapeTheThreeCases)
{
    struct Case {
        const char* what;
        ov::not_null<std::shared_ptr<SphereGeometry>> sphere;
        std::wstring name;
        bool transmission, excluded;
        double coneAngle;
    };
    // A cone angle that is not above zero, NaN included, falls back to specular included with
    // angle 0. The reflectance factory appends the suffix to a given base name, so "d/0" with a
    // cone of 8 becomes "d/0/spex", while a given transmission name is used as it is.
    const Case cases[] = {
        { "spex", SphereGeometry::createForReflectance(8, disc(8), 10, incandescent), L"d/8/spex",
            false, true, 10 },
        { "spin", SphereGeometry::createForReflectance(8, disc(8), 0, incandescent), L"d/8/spin",
            false, false, 0 },
        { "negative cone", SphereGeometry::createForReflectance(8, disc(8), -5, incandescent),
            L"d/8/spin", false, false, 0 },
        { "NaN cone", SphereGeometry::createForReflectance(8, disc(8), std::nan(""), incandescent),
            L"d/8/spin", false, false, 0 },
        { "fractional angle", SphereGeometry::createForReflectance(22.5, disc(8), 0, incandescent),
            L"d/22.5/spin", false, false, 0 },
        { "named base",
            SphereGeometry::createForReflectance(
                Direction { 0, 0, 1 }, disc(8), L"d/0", 8, incandescent),
            L"d/0/spex", false, true, 8 },
        { "transmission", SphereGeometry::createForTransmission(0, disc(8), incandescent),
            L"transl/0", true, false, 0 },
        { "named transmission",
            SphereGeometry::createForTransmission(
                Direction { 0, 0, 1 }, disc(8), L"T total", incandescent),
            L"T total", true, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.sphere->getName(), c.name);
        EXPECT_EQ(c.sphere->isForTransmission(), c.transmission);
        EXPECT_EQ(c.sphere->isSpecularExcluded(), c.excluded);
        // Included is the plain opposite of excluded, so it also holds for transmission.
        EXPECT_EQ(c.sphere->isSpecularIncluded(), !c.excluded);
        EXPECT_NEAR(c.sphere->getSpecularExcludedConeApexAngle(), c.coneAngle, 1e-9);
        // Transmission is lit from below the sample and reflectance from above, the side of the
        // view.
        EXPECT_EQ(emitterOf(*c.sphere).getHemisphere(),
            c.transmission ? IdealDiffuseIllumination::Lower : IdealDiffuseIllumination::Upper);
    }
}

TEST(SphereGeometry, SpecularExcludedConeSurroundsTheMirroredView)
{
    const auto spex = SphereGeometry::createForReflectance(8, disc(8), 10, incandescent);
    // The view lies in the x-z plane, 8 degrees from the normal: about (0.139, 0, 0.990).
    EXPECT_TRUE(
        near(spex->getViewDirection(), Direction { std::sin(rad(8)), 0, std::cos(rad(8)) }, 1e-15));
    // Mirroring at the normal flips the sign of x, so the cone is centred on about (-0.139, 0,
    // 0.990).
    const auto cone = emitterOf(*spex).getExcludedDirectionCone();
    EXPECT_TRUE(near(
        cone.getCentralDirection(), Direction { -std::sin(rad(8)), 0, std::cos(rad(8)) }, 1e-15));
    EXPECT_NEAR(cone.getApexAngle(), 10.0, 1e-9);
    EXPECT_EQ(spex->getIllumination().index(), 0u);
    // Compares the addresses of the first components: both pickups must refer to one direction
    // object, not to equal copies.
    EXPECT_EQ(&dynamic_cast<const geometry::SingleDirection&>(*spex->getPickup()).getDirection()[0],
        &dynamic_cast<const geometry::SingleDirection&>(*spex->getPickup(2, 3)).getDirection()[0]);

    // The light never comes from inside the gloss trap.
    geometry::RandomEngine engine(17);
    for (const auto& sample : spex->getEmitter()->getDirectionSamples(2000, engine))
        ASSERT_FALSE(cone.inCone(sample.direction));
}

TEST(SphereGeometry, ConeThatLeavesNoLightIsRefused)
{
    // An apex of 180 degrees means 90 to either side of the normal, which covers the whole upper
    // hemisphere.
    EXPECT_THROW(
        SphereGeometry::createForReflectance(0, disc(8), 180, incandescent), std::invalid_argument);
    // Here the axis is tilted by 8 degrees, so the farthest upper direction is 98 degrees away,
    // still within the half angle of 179.5.
    EXPECT_THROW(
        SphereGeometry::createForReflectance(8, disc(8), 359, incandescent), std::invalid_argument);
}

TEST(SphereGeometry, KnownByNameOrNameWithoutSuffix)
{
    const auto spex = SphereGeometry::createForReflectance(8, disc(8), 10, incandescent);
    struct Case {
        std::wstring text;
        bool known;
    };
    // Case is ignored, but the text must be the full name or the name without its suffix. Another
    // suffix, a bare trailing slash or a trailing blank does not match.
    const Case cases[] = {
        { L"d/8/spex", true },
        { L"d/8", true },
        { L"D/8", true },
        { L"d/8/SPEX", true },
        { L"d/8/sce", false },
        { L"d/10", false },
        { L"d/8/spin", false },
        { L"d/8/", false },
        { L"", false },
        { L"d/8/spex ", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(spex->isKnownBy(c.text), c.known) << std::string(c.text.begin(), c.text.end());

    // A name stored with the other suffixes answers to its base too.
    for (const std::wstring stored : { L"d/8/sce", L"d/8/sci", L"d/8/spin" }) {
        auto sphere = SphereGeometry::createForReflectance(8, disc(8), 0, incandescent);
        // The cone angle stays 0, so the match goes by the stored text and not by whether the
        // specular part is excluded.
        sphere->setName(stored);
        EXPECT_TRUE(sphere->isKnownBy(L"d/8"));
        EXPECT_TRUE(sphere->isKnownBy(stored));
    }
}

TEST(SphereGeometry, SameGeometryIgnoresNamesAndConeAngles)
{
    const auto reference = SphereGeometry::createForReflectance(8, disc(8), 10, incandescent);
    // Gives the direction the angle factory uses, for the factories that take a direction instead.
    const auto viewAt = [](double angle) {
        return Direction { std::sin(rad(angle)), 0, std::cos(rad(angle)) };
    };
    struct Case {
        const char* what;
        GeometryPtr other;
        bool same;
    };
    // Each row that must differ changes one property and keeps the rest equal; the transmission
    // and gloss rows even reuse the name "d/8/spex". The view tolerance lies between 0.05 and 0.1
    // degree.
    const Case cases[] = {
        { "other name",
            SphereGeometry::createForReflectance(viewAt(8), disc(8), L"x", 10, incandescent),
            true },
        { "other cone angle", SphereGeometry::createForReflectance(8, disc(8), 8, incandescent),
            true },
        { "view 0.05 degree off",
            SphereGeometry::createForReflectance(8.05, disc(8), 10, incandescent), true },
        { "view 0.1 degree off",
            SphereGeometry::createForReflectance(8.1, disc(8), 10, incandescent), false },
        { "specular included", SphereGeometry::createForReflectance(8, disc(8), 0, incandescent),
            false },
        { "transmission",
            SphereGeometry::createForTransmission(viewAt(8), disc(8), L"d/8/spex", incandescent),
            false },
        { "other aperture", SphereGeometry::createForReflectance(8, disc(10), 10, incandescent),
            false },
        { "other illumination",
            SphereGeometry::createForReflectance(8, disc(8), 10, StandardIllumination()), false },
        { "gloss geometry", GlossGeometry::fromGlossAngle(8, disc(8), L"d/8/spex", incandescent),
            false },
        { "clone", reference->clone(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reference->isSameGeometry(*c.other), c.same);
    }
}

TEST(SphereGeometry, ArchiveFormHoldsPlaceholders)
{
    // The key selects the constructor that leaves the fields at placeholder values.
    const SphereGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getViewDirection(), Direction {});
    EXPECT_FALSE(blank.isSpecularExcluded());
    EXPECT_EQ(blank.getApertureDiameter(), 0.0);
    EXPECT_EQ(blank.getName(), L"");
}

} // namespace
