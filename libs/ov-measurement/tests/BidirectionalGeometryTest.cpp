/*
 * Tests the link between measuring directions and the texts that name them. Texts in
 * theta-aspecular or polar form are turned into a light and a view vector, and geometries built
 * from such vectors are turned back into angles and text. Further tests cover the classification
 * of direction pairs and the matching of directions, with its tolerance and its optional swap of
 * light and view. In the plain form "45as15" the light stands at 45 degrees and the view is turned
 * 15 degrees from the mirror direction towards the light.
 */
#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include "GeometryTestSupport.h"

#include <cmath>

namespace {

using ov::measurement::BidirectionalGeometry;
using ov::measurement::geometry::SingleDirection;
using ov::measurement::testing::near;
using Direction = BidirectionalGeometry::Direction;

// Each wide character is cut to a single char, which keeps ASCII text intact and is enough for
// test messages.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

BidirectionalGeometry fromDirections(const Direction& light, const Direction& view)
{
    return BidirectionalGeometry(ov::make_not_null_shared<SingleDirection>(light),
        ov::make_not_null_shared<SingleDirection>(view));
}

BidirectionalGeometry fromText(const std::wstring& text)
{
    // A refused text is reported without stopping, because ASSERT macros cannot be used in a
    // function that returns a value.
    Direction light, view;
    EXPECT_TRUE(BidirectionalGeometry::convertThetaAspecularStringToCartesian(text, light, view))
        << narrow(text);
    return fromDirections(light, view);
}

TEST(BidirectionalGeometry, ThetaAspecularTextGivesDirections)
{
    struct Case {
        std::wstring text;
        Direction light, view;
    };
    const Direction at45 { 0.70711, 0, 0.70711 };
    // The mirror direction of 45 is -45, and 15 degrees towards the light gives -30: sin(-30) =
    // -0.5 and cos(-30) = 0.86603.
    const Direction view45as15 { -0.5, 0, 0.86603 };
    // A leading r swaps light and view. Azimuths 0 and 180 both give the plain view, while 0.005
    // already counts as turned and puts the view at -60 degrees. At azimuth 90 the view leaves the
    // plane by sin(15) = 0.25882 in y. An aspecular angle may pass the normal: -45 + 110 = 65
    // degrees.
    const Case cases[] = {
        { L"45as15", at45, view45as15 },
        { L"r45as15", view45as15, at45 },
        { L"-45as15", { -0.70711, 0, 0.70711 }, { 0.5, 0, 0.86603 } },
        { L"45as15az0", at45, view45as15 },
        { L"45as15az180", at45, view45as15 },
        { L"45as15az90", at45, { -0.68301, 0.25882, 0.68301 } },
        { L"45as-15az90", at45, { -0.68301, -0.25882, 0.68301 } },
        { L"45as15az270", at45, { -0.68301, -0.25882, 0.68301 } },
        { L"45as15az0.005", at45, { -0.86603, 0, 0.5 } },
        { L"45as-15", at45, { -0.86603, 0, 0.5 } },
        { L"45as110", at45, { 0.90631, 0, 0.42262 } },
        { L"+45as+15", at45, view45as15 },
        { L" 45as 15", at45, view45as15 },
        { L"r15as-45", { -0.86603, 0, 0.5 }, { 0.25882, 0, 0.96593 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        Direction light, view;
        // A failed conversion ends the test here, so the vectors are compared only after a
        // successful one.
        ASSERT_TRUE(
            BidirectionalGeometry::convertThetaAspecularStringToCartesian(c.text, light, view));
        // The tolerance matches the expected vectors, which are written with five decimals.
        EXPECT_TRUE(near(light, c.light, 1e-4));
        EXPECT_TRUE(near(view, c.view, 1e-4));
    }
}

TEST(BidirectionalGeometry, MalformedTextsAreRefusedAndLeaveOutputsAlone)
{
    // Blanks are refused before "as" and at the end, though the accepted cases above allow them in
    // front of a number. The letters must be lower case, and hexadecimal numbers, decimal commas
    // and doubled signs do not count as numbers.
    const std::wstring refused[] = {
        L"45 as 15",
        L"45AS15",
        L"as15",
        L"45as",
        L"45as15as5",
        L"45as15az",
        L"ras15",
        L"",
        L"45as15 ",
        L"45,0as15",
        L"45as15az90az1",
        L"45°as15",
        L"++45as15",
        L"0x2Das15",
        // a polar text is not a theta-aspecular one
        L"0.785398, 3.141593, 0.785398, 0",
    };
    // No unit vector has these components, so any write to an output before the refusal would
    // show.
    const Direction sentinel { 7, 8, 9 };
    for (const std::wstring& text : refused) {
        SCOPED_TRACE(narrow(text));
        Direction light = sentinel, view = sentinel;
        EXPECT_FALSE(
            BidirectionalGeometry::convertThetaAspecularStringToCartesian(text, light, view));
        EXPECT_EQ(light, sentinel);
        EXPECT_EQ(view, sentinel);
    }
}

TEST(BidirectionalGeometry, PolarTextNeedsFourNumbers)
{
    struct Case {
        std::wstring text;
        bool accepted;
    };
    // Angles are in radians, with the view's polar angle and azimuth before those of the light.
    // Empty pieces between commas are skipped, so stray commas do no harm, but a blank after the
    // last number does.
    const Case cases[] = {
        { L"0.785398, 3.141593, 0.785398, 0", true },
        { L",0.785398,, 3.141593, 0.785398, 0,", true },
        { L"0.785398, 3.141593, 0.785398", false },
        { L"0.785398, 3.141593, 0.785398, 0, 1", false },
        { L"0.785398, 3.141593, 0.785398, x", false },
        { L"0.785398, 3.141593, 0.785398, 0 ", false },
        { L"45as15", false },
        { L"", false },
    };
    const Direction sentinel { 7, 8, 9 };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        Direction light = sentinel, view = sentinel;
        ASSERT_EQ(
            BidirectionalGeometry::convertPolarCoordinateStringToCartesian(c.text, light, view),
            c.accepted);
        // An accepted text must set both vectors; a refused one must leave both at the sentinel.
        if (c.accepted) {
            // The specular geometry at 45 degrees.
            EXPECT_TRUE(near(light, Direction { 0.70711, 0, 0.70711 }, 1e-5));
            EXPECT_TRUE(near(view, Direction { -0.70711, 0, 0.70711 }, 1e-5));
        } else {
            EXPECT_EQ(light, sentinel);
            EXPECT_EQ(view, sentinel);
        }
    }
}

TEST(BidirectionalGeometry, DirectionsGiveThetaAspecularCoordinatesBack)
{
    struct Case {
        std::wstring text;
        std::array<double, 3> coordinates;
        std::wstring written;
    };
    // Coordinates come back in a normal form, with the azimuth below 180 and the aspecular sign
    // flipped to suit: 15 at azimuth 200 becomes -15 at azimuth 20. For "r45as15" the light is at
    // -30 and the view at 45. The mirror direction is then 30, and the view lies 15 degrees beyond
    // it, away from the light, hence -15.
    const Case cases[] = {
        { L"45as15", { 45, 15, 0 }, L"45as15" },
        { L"-45as15", { -45, 15, 0 }, L"-45as15" },
        { L"60as-30", { 60, -30, 0 }, L"60as-30" },
        { L"45as15az90", { 45, 15, 90 }, L"45as15az90" },
        { L"45as15az200", { 45, -15, 20 }, L"45as-15az20" },
        { L"45as15az180", { 45, 15, 0 }, L"45as15" },
        { L"45as-15az90", { 45, -15, 90 }, L"45as-15az90" },
        { L"r45as15", { -30, -15, 0 }, L"-30as-15" },
        { L"15as45az30", { 15, 45, 30 }, L"15as45az30" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        const BidirectionalGeometry geometry = fromText(c.text);
        const auto coordinates = geometry.getThetaAspecularCoordinates();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(coordinates[i], c.coordinates[i], 1e-9) << "coordinate " << i;
        EXPECT_EQ(narrow(geometry.getThetaAspecularCoordinateString()), narrow(c.written));
        // The written text names the same directions again.
        const BidirectionalGeometry again = fromText(c.written);
        // Swapped directions are not allowed here, so the written text must keep light and view in
        // their roles.
        EXPECT_TRUE(geometry.hasSameDirections(again, false));
    }
}

TEST(BidirectionalGeometry, PolarCoordinatesAndText)
{
    const BidirectionalGeometry geometry = fromText(L"45as0");
    const auto polar = geometry.getPolarCoordinates();
    // The arc tangent of 1 is a quarter of pi, or 45 degrees, so 4 * quarter is 180 degrees.
    const double quarter = std::atan(1.0);
    EXPECT_NEAR(polar[0], quarter, 1e-12);
    // The first pair belongs to the view, which lies opposite the light and so has azimuth pi; the
    // light's azimuth of 0 comes last.
    EXPECT_NEAR(polar[1], 4 * quarter, 1e-12);
    EXPECT_NEAR(polar[2], quarter, 1e-12);
    EXPECT_NEAR(polar[3], 0.0, 1e-12);
    EXPECT_EQ(geometry.getPolarCoordinateString(), L"0.785398, 3.141593, 0.785398, 0.000000");

    // Azimuths lie in [0, 2 pi); polar angles are clamped.
    const BidirectionalGeometry below = fromDirections({ 0, -1, 0 }, { 0, 0, 1.0000001 });
    const auto angles = below.getPolarCoordinates();
    EXPECT_NEAR(angles[3], 6 * quarter, 1e-12);
    EXPECT_EQ(angles[0], 0.0);
}

TEST(BidirectionalGeometry, CoplanarParallelAndTransmission)
{
    struct Case {
        const char* what;
        Direction light, view;
        bool coplanar, parallel, transmission;
    };
    const double h = std::sqrt(0.5);
    // Coplanar means that light, view and the z axis share a plane, which the y part of the last
    // case breaks. Parallel holds for equal and for opposite vectors.
    const Case cases[] = {
        { "specular at 45", { h, 0, h }, { -h, 0, h }, true, false, false },
        { "view opposite to light", { h, 0, h }, { -h, 0, -h }, true, true, true },
        { "view along light", { h, 0, h }, { h, 0, h }, true, true, false },
        { "45as-15", { h, 0, h }, { -0.86603, 0, 0.5 }, true, false, true },
        { "45as15az90", { h, 0, h }, { -0.68301, 0.25882, 0.68301 }, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BidirectionalGeometry geometry = fromDirections(c.light, c.view);
        EXPECT_EQ(geometry.isCoplanar(), c.coplanar);
        EXPECT_EQ(geometry.isParallel(), c.parallel);
        EXPECT_EQ(geometry.isForTransmission(), c.transmission);
    }
}

TEST(BidirectionalGeometry, TextNamesDirectionsWithinATenthOfADegree)
{
    Direction light, view;
    // Only the view of this exact pair is used in the loop, so the light's offset is the sole
    // difference from the named geometry.
    BidirectionalGeometry::convertThetaAspecularToCartesian(45, 15, 0, light, view);
    struct Case {
        double lightOffset; // degrees added to the light's polar angle
        bool known;
    };
    // Offsets up to 0.09 degrees still match and 0.2 does not, in either direction.
    for (const Case& c : { Case { 0.0, true }, Case { 0.05, true }, Case { -0.09, true },
             Case { 0.2, false }, Case { -0.2, false } }) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.lightOffset);
        const BidirectionalGeometry geometry(
            ov::make_not_null_shared<SingleDirection>(45 + c.lightOffset, 0.0),
            ov::make_not_null_shared<SingleDirection>(view));
        EXPECT_EQ(geometry.isKnownBy(L"45as15"), c.known);
    }
    const BidirectionalGeometry geometry = fromDirections(light, view);
    // The polar text rounds to six decimals of a radian, an error below 0.0001 degrees and thus
    // well within the tolerance.
    EXPECT_TRUE(geometry.isKnownBy(geometry.getPolarCoordinateString()));
    EXPECT_FALSE(geometry.isKnownBy(L"r45as15"));
    EXPECT_FALSE(geometry.isKnownBy(L"45as15 "));
    EXPECT_FALSE(geometry.isKnownBy(L"45AS15"));
}

TEST(BidirectionalGeometry, ReciprocalDirectionsMatchOnlyWhenAllowed)
{
    const BidirectionalGeometry geometry = fromText(L"45as15");
    const BidirectionalGeometry reciprocal = fromText(L"r45as15");
    EXPECT_TRUE(geometry.hasSameDirections(geometry, false));
    EXPECT_FALSE(geometry.hasSameDirections(reciprocal, false));
    EXPECT_TRUE(geometry.hasSameDirections(reciprocal, true));
    // Allowing the swap does not loosen the tolerance: a view one degree off still fails.
    EXPECT_FALSE(geometry.hasSameDirections(fromText(L"45as16"), true));
}

} // namespace
