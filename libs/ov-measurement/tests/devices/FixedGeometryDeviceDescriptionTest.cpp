/*
 * Tests the list of geometries that a fixed-geometry device holds: adding to it, replacing it, and
 * looking entries up by name or position. Name lookups may be answered from remembered results, so
 * several tests change the list or rename a geometry between two lookups, and one runs lookups
 * from four threads. The later tests cover what the derived descriptions add: their default
 * apertures, and the rules by which a sphere device accepts or refuses geometries.
 */
#include "GeometryTestSupport.h"
#include "families/FamilyTestSupport.h"

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ov::measurement {
namespace {

using ov::measurement::testing::m0;
using ov::measurement::testing::m2;

using ov::measurement::testing::disc;

// Each call makes a new object, so two calls with the same arguments give geometries that count as
// the same but differ as pointers. The tests below rely on that difference.
GeometryPtr annular(double diameterMM, const StandardIllumination& illumination = m0)
{
    return AnnularSpotGeometry::get45_0(disc(diameterMM), illumination);
}

using ov::measurement::testing::TestFixedDevice;

TEST(FixedGeometryDeviceDescriptionTest, EmplaceKeepsOneGeometryForEqualOnes)
{
    FixedGeometryDeviceDescription device;
    const GeometryPtr geometry = annular(4.0);

    EXPECT_EQ(device.emplaceGeometry(geometry), geometry);
    EXPECT_EQ(device.emplaceGeometry(geometry), geometry);
    ASSERT_EQ(device.getNumGeometries(), 1u);

    // Another object that counts as the same geometry stands for itself by
    // the held one.
    EXPECT_EQ(device.emplaceGeometry(annular(4.0)), geometry);
    EXPECT_EQ(device.getNumGeometries(), 1u);

    // Illumination is part of what makes geometries the same, so an equal spot under m2 is added
    // as a second entry.
    const GeometryPtr otherIllumination = annular(4.0, m2);
    EXPECT_EQ(device.emplaceGeometry(otherIllumination), otherIllumination);
    EXPECT_EQ(device.getNumGeometries(), 2u);
}

TEST(FixedGeometryDeviceDescriptionTest, SetGeometriesKeepsEqualGeometries)
{
    TestFixedDevice device;
    // Unlike emplaceGeometry, setGeometries takes the list as it is, so two equal spots both stay
    // and both come back from a lookup.
    device.setGeometries({ annular(4.0), annular(4.0) });
    EXPECT_EQ(device.getNumGeometries(), 2u);
    EXPECT_EQ(device.getGeometries(L"45_0").size(), 2u);
}

TEST(FixedGeometryDeviceDescriptionTest, LookupsByName)
{
    TestFixedDevice device;
    const GeometryPtr small = annular(2.0);
    const GeometryPtr large = annular(12.0);
    const GeometryPtr m2Geometry = annular(2.0, m2);
    device.setGeometries({ small, large, m2Geometry });

    // The names "45°/0°", "45_0" and "45/0" all reach the same geometries. Results keep the order
    // of the list, whatever the aperture or illumination.
    const std::vector<GeometryPtr> known = device.getGeometries(L"45°/0°");
    ASSERT_EQ(known.size(), 3u);
    EXPECT_EQ(known[0], small);
    EXPECT_EQ(known[2], m2Geometry);
    // Three geometries answer to this name; the single lookup returns the first in list order.
    EXPECT_EQ(device.getGeometry(L"45_0"), small.get());
    EXPECT_TRUE(device.hasGeometry(L"45/0"));

    // An unknown name isn't an error: the three lookups answer with an empty list, null and false.
    EXPECT_TRUE(device.getGeometries(L"45as15").empty());
    EXPECT_EQ(device.getGeometry(L"45as15"), nullptr);
    EXPECT_FALSE(device.hasGeometry(L"45as15"));
}

TEST(FixedGeometryDeviceDescriptionTest, LookupsFollowChangesOfTheListAndOfNames)
{
    FixedGeometryDeviceDescription device;
    // This pointer is to a non-const geometry and is kept outside the device, so the test can
    // rename the object while the device holds it.
    const auto renamed = AnnularSpotGeometry::fromAngles(45, 0, disc(4.0), L"first", m0);
    device.emplaceGeometry(GeometryPtr(renamed));
    // Both names are asked for before the rename, one with a hit and one with a miss, so that a
    // remembered answer of either sort would show up as wrong afterwards.
    EXPECT_EQ(device.getGeometries(L"first").size(), 1u);
    EXPECT_EQ(device.getGeometry(L"second"), nullptr);

    renamed->setName(L"second");
    EXPECT_TRUE(device.getGeometries(L"first").empty());
    EXPECT_EQ(device.getGeometry(L"second"), renamed.get());

    // The copy is made after lookups have run, then the original grows. The original must report
    // two geometries for 45/0 and the copy still one, so neither list nor remembered answers may
    // be shared between them.
    const FixedGeometryDeviceDescription copy(device);
    device.emplaceGeometry(annular(6.0));
    EXPECT_EQ(device.getGeometries(L"45/0").size(), 2u);
    EXPECT_EQ(copy.getGeometries(L"45/0").size(), 1u);
}

TEST(FixedGeometryDeviceDescriptionTest, RenamesElsewhereLeaveTheAnswersRight)
{
    FixedGeometryDeviceDescription device;
    const auto held = AnnularSpotGeometry::fromAngles(45, 0, disc(4.0), L"held", m0);
    const auto elsewhere = AnnularSpotGeometry::fromAngles(45, 0, disc(6.0), L"elsewhere", m0);
    device.emplaceGeometry(GeometryPtr(held));
    ASSERT_EQ(device.getGeometry(L"held"), held.get());

    // This geometry isn't in the device, so its new name must not become findable there, and the
    // answer for the held one must survive the change.
    elsewhere->setName(L"moved");
    EXPECT_EQ(device.getGeometry(L"held"), held.get());
    EXPECT_EQ(device.getGeometry(L"moved"), nullptr);

    held->setName(L"renamed");
    EXPECT_EQ(device.getGeometry(L"held"), nullptr);
    EXPECT_EQ(device.getGeometry(L"renamed"), held.get());
    // The name held is in use again, but by a geometry outside the device. The earlier answer for
    // that name must not come back.
    elsewhere->setName(L"held");
    EXPECT_EQ(device.getGeometry(L"held"), nullptr);
}

// Threads look up names, some remembered and some new, more than the cache
// keeps, so answers are found, stored and dropped while others read them.
TEST(FixedGeometryDeviceDescriptionTest, ConcurrentLookupsAgreeWithTheGeometries)
{
    TestFixedDevice device;
    FixedGeometryDeviceDescription::GeometryList geometries;
    // Seven angles times three aspecular angles give 21 geometries.
    for (int theta = 10; theta <= 70; theta += 10)
        for (int aspecular : { -15, 15, 45 })
            geometries.push_back(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                theta, aspecular, 180, disc(4.0), L"", m0));
    device.setGeometries(geometries);

    std::vector<std::wstring> names;
    // The pair of angles repeats every 32 steps, and i / 32 blanks keep the repeats apart. For i =
    // 41 that is one blank, 10 * 1 and the second array entry: " 10as15". Theta 0 and aspecular 30
    // belong to none of the geometries above, so misses are looked up too.
    for (int i = 0; i < 300; ++i) // leading blanks make 300 different texts
        names.push_back(std::wstring(static_cast<std::size_t>(i / 32), L' ')
            + ov::formatText(L"%das%d", 10 * (i % 8), std::array { -15, 15, 45, 30 }[i / 8 % 4]));
    // The expected lists come from asking each geometry directly, in list order and before any
    // thread starts, so they don't depend on the lookup under test.
    std::vector<std::vector<GeometryPtr>> expected;
    for (const std::wstring& name : names) {
        expected.emplace_back();
        for (const GeometryPtr& geometry : geometries)
            if (geometry->isKnownBy(name))
                expected.back().push_back(geometry);
    }

    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run; everything else is shared by reference.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < names.size(); ++i) {
                    // 7 and 300 have no common factor, so each round visits every name once. The
                    // offset of 31 per thread makes them start at 0, 31, 62 and 93, so that they
                    // ask for different names at the same time.
                    const std::size_t k = (i * 7 + static_cast<std::size_t>(t) * 31) % names.size();
                    if (device.getGeometries(names[k]) != expected[k])
                        ++wrong;
                }
        });
    // All threads must be joined before the counter is read and before the locals they refer to go
    // out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(FixedGeometryDeviceDescriptionTest, GeometryByPositionIsChecked)
{
    TestFixedDevice device;
    device.setGeometries({ annular(2.0), annular(4.0) });
    // The std::uint64_t argument selects the lookup by position. With two geometries, 0 and 1 are
    // valid and 2 is the first position refused.
    EXPECT_EQ(device.getGeometry(std::uint64_t { 1 }), device.getGeometries()[1]);
    try {
        (void)device.getGeometry(std::uint64_t { 2 });
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "geometry index 2 is out of range");
    }
}

TEST(FixedGeometryDeviceDescriptionTest, DefaultApertureOfEachKind)
{
    const auto key = ov::serialization::UnarchivingKeyForTesting::make();
    struct Case {
        const char* kind;
        // A factory per kind lets one table cover four different classes; the aperture is then
        // requested through the common base type.
        std::function<std::unique_ptr<FixedGeometryDeviceDescription>()> make;
        double diameterMM; // 0: no aperture
    };
    const Case cases[] = {
        { "plain", [] { return std::make_unique<FixedGeometryDeviceDescription>(); }, 0.0 },
        { "single angle", [] { return std::make_unique<SingleAngleDeviceDescription>(); }, 4.0 },
        { "multi angle", [&] { return std::make_unique<MultiAngleDeviceDescription>(key); }, 4.0 },
        { "sphere", [] { return std::make_unique<SphereDeviceDescription>(L"M", L"X", L"1"); },
            15.0 },
    };
    for (const Case& c : cases) {
        // For these kinds the key makes no difference: MAV gives the same aperture as an empty
        // key.
        for (const wchar_t* apertureKey : { L"", L"MAV" }) {
            // The description is a temporary that is gone after this statement, so the aperture
            // has to stay valid without it.
            const auto aperture = c.make()->createDefaultAperture(apertureKey);
            if (c.diameterMM == 0.0) {
                EXPECT_EQ(aperture, nullptr) << c.kind;
                // A plain description has no default aperture, and the checks below would
                // dereference null.
                continue;
            }
            ASSERT_NE(aperture, nullptr) << c.kind;
            EXPECT_NE(dynamic_cast<const geometry::DiscAperture*>(aperture.get()), nullptr)
                << c.kind;
            EXPECT_DOUBLE_EQ(aperture->getDiameterMM(), c.diameterMM) << c.kind;
            EXPECT_EQ(aperture->getName(), ov::formatText(L"%.1f mm", c.diameterMM)) << c.kind;
        }
    }
}

TEST(SphereDeviceDescriptionTest, NewDescriptionHasTheStandardSphere)
{
    const SphereDeviceDescription device(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(device.getSphereRadiusMM(), 75.0);
    EXPECT_EQ(device.getSphereOpeningRadiusMM(), 20.0);
    EXPECT_EQ(device.getNumGeometries(), 0u);
}

TEST(SphereDeviceDescriptionTest, StandardSphereGeometries)
{
    const geometry::AperturePtr aperture = disc(10.0);
    const auto spex = SphereDeviceDescription::createD8Spex(aperture, m0);
    const auto spin = SphereDeviceDescription::createD8Spin(aperture, m0);
    const auto t0 = SphereDeviceDescription::createT0(aperture, m0);
    EXPECT_EQ(spex->getName(), L"d/8/spex");
    EXPECT_TRUE(spex->isSpecularExcluded());
    EXPECT_NEAR(spex->getSpecularExcludedConeApexAngle(), 10.0, 1e-9);
    EXPECT_EQ(spin->getName(), L"d/8/spin");
    EXPECT_TRUE(spin->isSpecularIncluded());
    EXPECT_EQ(t0->getName(), L"transl/0");
    EXPECT_TRUE(t0->isForTransmission());

    const auto direct = SphereDeviceDescription::createDirectTransmissionGeometry(aperture, m0);
    // The first get unwraps the not_null to its shared pointer, the second yields the raw pointer
    // that dynamic_cast needs.
    const auto* bidirectional = dynamic_cast<const BidirectionalSpotGeometry*>(direct.get().get());
    ASSERT_NE(bidirectional, nullptr);
    EXPECT_EQ(direct->getName(), L"direct/0");
    EXPECT_TRUE(bidirectional->isParallel());
    EXPECT_TRUE(bidirectional->isForTransmission());
}

TEST(SphereDeviceDescriptionTest, BidirectionalFormAdmitsOnlyDirectTransmission)
{
    SphereDeviceDescription device;
    // The factory returns a more general pointer, so it is cast down first; the static type of the
    // argument decides which form of emplaceGeometry is called.
    const auto direct = std::dynamic_pointer_cast<const BidirectionalSpotGeometry>(
        SphereDeviceDescription::createDirectTransmissionGeometry(disc(10.0), m0).get());
    ASSERT_NE(direct, nullptr);
    const SphereDeviceDescription::BidirectionalSpotGeometryPtr directPtr(direct);
    EXPECT_EQ(device.emplaceGeometry(directPtr), directPtr);
    EXPECT_EQ(device.getNumGeometries(), 1u);

    // This one has the right class but measures reflectance, so the class alone doesn't admit it.
    // The count afterwards shows that the refusal left the list unchanged.
    const SphereDeviceDescription::BidirectionalSpotGeometryPtr reflectance(
        BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45, 45, 0, disc(10.0), L"", m0));
    try {
        device.emplaceGeometry(reflectance);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid geometry type");
    }
    EXPECT_EQ(device.getNumGeometries(), 1u);
}

/// A spot geometry that counts as the same as any geometry.
class SameAsEverything final : public SpotGeometry {
public:
    SameAsEverything()
        : SpotGeometry(disc(10.0), L"everything", m0)
    {
    }
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    // An override hides other base functions of the same name, and the using declarations above
    // keep those reachable.
    geometry::SampleSourcePtr getEmitter() const override { return direction(); }
    geometry::SampleSourcePtr getPickup() const override { return direction(); }
    // Reporting equality with everything makes the device treat this object as the held
    // counterpart of whatever is emplaced next.
    bool isSameGeometry(const Geometry&) const override { return true; }
    ov::not_null<std::shared_ptr<Geometry>> clone() const override
    {
        return ov::make_not_null_shared<SameAsEverything>();
    }

private:
    static geometry::SampleSourcePtr direction()
    {
        return ov::make_not_null_shared<geometry::SingleDirection>(
            geometry::Direction { 0.0, 0.0, 1.0 });
    }
};

TEST(SphereDeviceDescriptionTest, SphereFormRefusesAHeldGeometryOfAnotherClass)
{
    SphereDeviceDescription device;
    // The general form accepts any geometry class here, which is how an object that is no sphere
    // geometry gets into the list.
    device.emplaceGeometry(GeometryPtr(ov::make_not_null_shared<SameAsEverything>()));
    try {
        // The held object claims to be the same geometry, so it would have to be returned as a
        // sphere geometry. It isn't one, so the call throws and adds nothing.
        device.emplaceGeometry(SphereDeviceDescription::createD8Spex(disc(10.0), m0));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid geometry type");
    }
    EXPECT_EQ(device.getNumGeometries(), 1u);
}

} // namespace
} // namespace ov::measurement
