/*
 * Exercises the helpers that device families use to match model texts, to turn diameters or labels
 * into apertures, and to find a geometry that a device already holds. The text helpers are tested
 * on plain strings. The aperture and lookup tests share one small table of two rows, and the
 * lookup tests put geometries into a test device before searching it.
 */
#include "GeometryTestSupport.h"
#include "devices/ApertureTable.h"
#include "devices/HeldGeometryLookup.h"
#include "devices/ModelNameMatching.h"
#include "families/FamilyTestSupport.h"

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <gtest/gtest.h>

namespace ov::measurement::detail {
namespace {

using ov::measurement::testing::m0;

TEST(ModelNameMatchingTest, LongestTextsFirstAndTiesInTheirOrder)
{
    // The lengths are 6, 8, 6 and 10, so the indices come out as 3, 1, then 0 before 2, because
    // equal lengths keep their input order.
    EXPECT_EQ(orderLongestFirst({ L"AAAAAA", L"BBBBBBBB", L"CCCCCC", L"DDDDDDDDDD" }),
        (std::vector<std::size_t> { 3, 1, 0, 2 }));
    EXPECT_TRUE(orderLongestFirst({}).empty());
}

TEST(ModelNameMatchingTest, IgnoringCase)
{
    EXPECT_TRUE(equalsIgnoringCase(L"mav", L"MAV"));
    EXPECT_FALSE(equalsIgnoringCase(L"MA", L"MAV"));
    // The second argument is the prefix. A text shorter than the prefix can't match, as the next
    // check shows.
    EXPECT_TRUE(startsWithIgnoringCase(L"capella2_xp-b", L"Capella2_Xp"));
    EXPECT_FALSE(startsWithIgnoringCase(L"Capella2", L"Capella2_Xp"));
}

constexpr ApertureTableRow table[] = { { 2.0, L"SAV" }, { 6.0, L"MAV" } };

TEST(ApertureTableTest, DiameterMatchesWithinTolerance)
{
    // A difference of 0.00004 mm still finds the row and 0.0001 mm doesn't. The result points into
    // the table itself, so it is compared with the address of the row.
    EXPECT_EQ(findApertureRow(table, 6.00004), &table[1]);
    EXPECT_EQ(findApertureRow(table, 5.99996), &table[1]);
    EXPECT_EQ(findApertureRow(table, 6.0001), nullptr);
    EXPECT_EQ(findApertureRowByLabel(table, L"sav"), &table[0]);
    // A label has to match as a whole, apart from case; the beginning of one isn't enough.
    EXPECT_EQ(findApertureRowByLabel(table, L"SA"), nullptr);
}

TEST(ApertureTableTest, ApertureNames)
{
    EXPECT_EQ(makeTableAperture(table, 2.0)->getName(), L"SAV");
    // A diameter missing from the table is no error: the aperture is made anyway and named after
    // its size with one decimal.
    const geometry::AperturePtr unlisted = makeTableAperture(table, 4.0);
    EXPECT_EQ(unlisted->getName(), L"4.0 mm");
    EXPECT_DOUBLE_EQ(unlisted->getDiameterMM(), 4.0);

    // The name keeps the caller's spelling, mav and not the table's MAV, while the diameter comes
    // from the row. A label without a row gives null.
    const auto labelled = makeLabelledAperture(table, L"mav");
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->getName(), L"mav");
    EXPECT_DOUBLE_EQ(labelled->getDiameterMM(), 6.0);
    EXPECT_EQ(makeLabelledAperture(table, L""), nullptr);
}

using ov::measurement::testing::TestFixedDevice;

TEST(HeldGeometryLookupTest, FindsByKindDiameterAndIllumination)
{
    TestFixedDevice device;
    const GeometryPtr mav = AnnularSpotGeometry::get45_0(makeTableAperture(table, 6.0), m0);
    device.setGeometries({ mav });
    // This call matches in class, diameter and illumination and gets back the held object. Each of
    // the three calls after it changes one of these and must find nothing.
    EXPECT_EQ(findHeldSpotGeometry<AnnularSpotGeometry>(device, 6.00001, m0), mav.get());
    EXPECT_EQ(findHeldSpotGeometry<AnnularSpotGeometry>(device, 2.0, m0), nullptr);
    EXPECT_EQ(findHeldSpotGeometry<AnnularSpotGeometry>(
                  device, 6.0, StandardIllumination(StandardIllumination::M1_Daylight)),
        nullptr);
    EXPECT_EQ(findHeldSpotGeometry<SphereGeometry>(device, 6.0, m0), nullptr);
}

TEST(HeldGeometryLookupTest, GeometryWithoutOwnerIsAnError)
{
    // A geometry inside another object, reached through an aliasing pointer,
    // has no shared owner of its own.
    struct Holder {
        AnnularSpotGeometry geometry { ov::make_not_null_shared<geometry::IdealAnnularIllumination>(
                                           45.0),
            ov::make_not_null_shared<geometry::SingleDirection>(0.0, 0.0),
            makeTableAperture(table, 2.0), L"held", m0 };
    };
    const auto holder = std::make_shared<Holder>();
    TestFixedDevice device;
    device.setGeometries(
        { GeometryPtr(std::shared_ptr<const Geometry>(holder, &holder->geometry)) });
    try {
        // The predicate accepts everything, so the search gets as far as handing out a shared
        // pointer, which is where it has to throw. The message ends with the name given to the
        // geometry above.
        findHeldGeometry<Geometry>(device, [](const Geometry&) { return true; });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "trying to cast non-shared geometry held");
    }
}

} // namespace
} // namespace ov::measurement::detail
