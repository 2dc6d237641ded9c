/*
 * Checks that a geometry name is parsed into the forms it can have, and that asking a geometry
 * with the parsed name gives the same answer as asking it with the raw text. The first test looks
 * at the parsed parts directly. The second runs a set of geometries of several kinds against a
 * list of texts and compares the two isKnownBy overloads.
 */
#include <ov/measurement/GeometryName.h>

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ov::measurement;

geometry::AperturePtr discOfRadius2()
{
    return ov::make_not_null_shared<geometry::DiscAperture>(2.0, L"");
}

TEST(GeometryName, ReadsEveryFormOnce)
{
    const GeometryName thetaAspecular(L"45as15");
    // Must be an ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(thetaAspecular.getDirections());
    EXPECT_NEAR(thetaAspecular.getDirections()->light[2], std::cos(M_PI / 4), 1e-12);
    EXPECT_FALSE(thetaAspecular.getAnnularAngles());
    EXPECT_EQ(thetaAspecular.getLeadingNumber(), 45.0);

    const GeometryName polar(L"0, 0, 0.5, 0");
    ASSERT_TRUE(polar.getDirections());
    // The four numbers are polar angle and azimuth of the view, then of the light, in radians:
    // view 0 gives z = 1, light 0.5 gives z = cos(0.5).
    EXPECT_NEAR(polar.getDirections()->view[2], 1.0, 1e-12);
    EXPECT_NEAR(polar.getDirections()->light[2], std::cos(0.5), 1e-12);

    const GeometryName annular(L"45°/0°");
    EXPECT_EQ(annular.getAnnularAngles(), std::make_pair(45.0, 0.0));
    EXPECT_FALSE(annular.getDirections());

    const GeometryName plain(L"d/8/sce");
    EXPECT_EQ(plain.getText(), L"d/8/sce");
    EXPECT_FALSE(plain.getDirections());
    EXPECT_FALSE(plain.getAnnularAngles());
    // A name that starts with a letter has no leading number, although an 8 follows later.
    EXPECT_FALSE(plain.getLeadingNumber());
}

// A geometry asked with the text and with the text read once answers alike,
// for every kind of geometry and every form of name.
TEST(GeometryName, GeometriesAnswerAsForTheText)
{
    const StandardIllumination m1(StandardIlluminationBase::M1_Daylight);
    const GeometryPtr geometries[] = {
        BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            45, 15, 180, discOfRadius2(), L"", m1),
        BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            45, 15, 180, discOfRadius2(), L"Named", m1),
        GlossGeometry::fromGlossAngle(60, discOfRadius2(), L"", m1),
        AnnularSpotGeometry::fromAngles(45, 0, discOfRadius2(), L"", m1),
        SphereGeometry::createForReflectance(8, discOfRadius2(), 10, m1),
    };
    const wchar_t* texts[] = { L"45as15", L"r15as-45", L"45AS15", L"named", L"60", L"60°", L"60as0",
        L"45/0", L"45°/0°", L"d/8", L"D/8/SPEX", L"d/8/sci", L"", L"0.785398, 0, 0.785398, 3.14159",
        L"45as15az90" };
    // Both overloads may answer false here and still agree, so this loop proves agreement but not
    // that any text is recognised.
    for (const GeometryPtr& geometry : geometries)
        for (const wchar_t* text : texts) {
            SCOPED_TRACE(::testing::PrintToString(geometry->getName() + L" / " + text));
            EXPECT_EQ(geometry->isKnownBy(GeometryName(text)), geometry->isKnownBy(text));
        }
    // These fixed answers make sure that the agreement above is not reached by both overloads
    // refusing everything.
    EXPECT_TRUE(geometries[0]->isKnownBy(GeometryName(L"45as15")));
    EXPECT_TRUE(geometries[2]->isKnownBy(GeometryName(L"60°")));
    EXPECT_TRUE(geometries[3]->isKnownBy(GeometryName(L"45/0")));
    EXPECT_TRUE(geometries[4]->isKnownBy(GeometryName(L"D/8")));
}

} // namespace
