// Capella, Capella2 and Vega: the 45°/0° single-angle instruments.

#include <ov/measurement/devices/Capella2DeviceDescription.h>
#include <ov/measurement/devices/CapellaDeviceDescription.h>
#include <ov/measurement/devices/VegaDeviceDescription.h>

#include "families/FamilyTestSupport.h"

#include <ov/color/EigenTypes.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ov::measurement {
namespace {

using testing::standardIlluminationOf;
using testing::throwsWithMessage;
using Illum = StandardIlluminationBase;

// Makes a key on each call, which opens the constructors and setters meant for restoring from an
// archive.
const auto testingKey = [] { return ov::serialization::UnarchivingKeyForTesting::make(); };

/// Each geometry is a "45°/0°" ring geometry through the same aperture of
/// the diameter, under the illuminations in this order.
void expectRingGeometries(const FixedGeometryDeviceDescription& device, double diameterMM,
    std::initializer_list<Illum::value_type> illuminations)
{
    const auto& geometries = device.getGeometries();
    // An ASSERT in a helper ends the helper, not the calling test. Here it keeps the loop from
    // indexing past a list that is too short.
    ASSERT_EQ(geometries.size(), illuminations.size());
    std::size_t i = 0;
    for (const auto illumination : illuminations) {
        // i is advanced before the trace is set, so a failure message counts from 1 while the list
        // counts from 0.
        const GeometryPtr& geometry = geometries[i++];
        SCOPED_TRACE(i);
        EXPECT_NE(dynamic_cast<const AnnularSpotGeometry*>(geometry.get().get()), nullptr);
        EXPECT_EQ(geometry->getName(), L"45°/0°");
        EXPECT_EQ(standardIlluminationOf(*geometry), illumination);
        EXPECT_DOUBLE_EQ(geometry->getAperture()->getDiameterMM(), diameterMM);
        // Compares the aperture pointers, not the diameters: the geometries must share one object.
        EXPECT_EQ(geometry->getAperture(), geometries[0]->getAperture()) << "one aperture for all";
    }
    // The preview is the first geometry, which in the calls of this helper is the one under M0.
    EXPECT_TRUE(testing::sameGeometry(device.getPreviewGeometry(), geometries[0]));
}

// A small but complete image geometry. It has to be a kind of geometry that these spot instruments
// refuse to add.
ov::not_null<std::shared_ptr<const BidirectionalImageGeometry>> someImageGeometry()
{
    return BidirectionalImageGeometry::fromCartesianCoordinates({ 4, 3 }, { 4.0, 3.0 },
        { 0.0, 0.0, 1.0 }, { 0.0, 0.0, 1.0 }, L"image",
        StandardIllumination(Illum::M0_Incandescent));
}

TEST(CapellaDeviceDescriptionTest, NewDescription)
{
    // The Xp densitometer shares the model name Capella Basic Plus with the plain
    // Capella_Densitometer in the name table further down.
    const CapellaDeviceDescription device(
        CapellaInstrumentType(CapellaInstrumentType::Capella_Xp_Densitometer), L"123");
    EXPECT_EQ(device.getManufacturer(), L"Orvane");
    EXPECT_EQ(device.getModel(), L"Capella Basic Plus");
    ASSERT_NE(device.getAperture(), nullptr);
    EXPECT_DOUBLE_EQ(device.getAperture()->getDiameterMM(), 4.0);
    EXPECT_EQ(device.getAperture()->getName(), L"4.0 mm");
    expectRingGeometries(device, 4.0,
        { Illum::M0_Incandescent, Illum::M1_Daylight, Illum::M2_UVExcluded, Illum::M3_Polarized });
    // The device hands out the very aperture its geometries hold, so the two cannot drift apart.
    EXPECT_EQ(device.getGeometries()[0]->getAperture().get(), device.getAperture());
}

TEST(CapellaDeviceDescriptionTest, SettingTheApertureRebuildsTheGeometries)
{
    CapellaDeviceDescription device(
        CapellaInstrumentType(CapellaInstrumentType::Capella_Basic), L"123");
    // Keeps a copy of the pointer to the old M1 geometry, which stays usable after the list is
    // rebuilt.
    const auto previous = device.getGeometries()[1];
    const auto added = AnnularSpotGeometry::fromAngles(45.0, 0.0,
        ov::make_not_null_shared<geometry::DiscAperture>(5.0, L""), L"",
        StandardIllumination(Illum::Flash));
    device.emplaceGeometry(GeometryPtr(added));
    // Four standard geometries plus the added one under Flash.
    ASSERT_EQ(device.getNumGeometries(), 5u);

    // Replaces the whole list: the helper expects exactly four geometries through the new
    // aperture, so the added Flash geometry is gone as well. Anything added by hand has to be
    // added again after this call.
    device.setApertureDiameter(6.0);
    expectRingGeometries(device, 6.0,
        { Illum::M0_Incandescent, Illum::M1_Daylight, Illum::M2_UVExcluded, Illum::M3_Polarized });
    EXPECT_EQ(device.getAperture()->getName(), L"6.0 mm");
    EXPECT_DOUBLE_EQ(previous->getAperture()->getDiameterMM(), 4.0)
        << "held geometries stay as they were";
    // The text plays no part here: the device answers with its current aperture, the same object,
    // whatever is asked for.
    EXPECT_EQ(device.createDefaultAperture(L""), device.getAperture());
    EXPECT_EQ(device.createDefaultAperture(L"LAV"), device.getAperture());
}

TEST(CapellaDeviceDescriptionTest, SameDeviceNeedsTheSameClassAndAperture)
{
    const CapellaInstrumentType basic(CapellaInstrumentType::Capella_Basic);
    const CapellaDeviceDescription device(basic, L"1");
    CapellaDeviceDescription close(basic, L"1");
    // The aperture comparison has a tolerance between 0.0009 and 0.002 mm: 4.0009 still counts as
    // the default 4.0, 4.002 does not.
    close.setApertureDiameter(4.0009);
    CapellaDeviceDescription wider(basic, L"1");
    wider.setApertureDiameter(4.002);
    const CapellaDeviceDescription otherUnit(basic, L"2");
    const Capella2DeviceDescription secondGeneration(Capella2InstrumentType(), L"1");
    // Built through the archive key and given the names by hand, so maker, model and serial number
    // equal those of device while the aperture is missing. That makes the aperture the point on
    // which the two differ.
    CapellaDeviceDescription sameNames(testingKey());
    sameNames.setManufacturer(L"Orvane");
    sameNames.setModel(L"Capella Basic");
    sameNames.setSerialNumber(L"1");
    CapellaDeviceDescription sameNamesToo(testingKey());
    sameNamesToo.setManufacturer(L"Orvane");
    sameNamesToo.setModel(L"Capella Basic");
    sameNamesToo.setSerialNumber(L"1");

    EXPECT_TRUE(device.isSameDevice(close));
    EXPECT_FALSE(device.isSameDevice(wider));
    EXPECT_FALSE(device.isSameDevice(otherUnit));
    EXPECT_FALSE(device.isSameDevice(secondGeneration));
    EXPECT_FALSE(secondGeneration.isSameDevice(device));
    // An archived description may have no aperture; it is never the same as
    // one with an aperture, in either direction, and comparing must not fail.
    EXPECT_FALSE(device.isSameDevice(sameNames));
    EXPECT_FALSE(sameNames.isSameDevice(device));
    // Two descriptions without an aperture agree on that point, so the equal names decide.
    EXPECT_TRUE(sameNames.isSameDevice(sameNamesToo));
    // With no aperture set there is nothing to hand out, and the answer is null.
    EXPECT_EQ(sameNames.createDefaultAperture(L"x"), nullptr);

    // The 2.0 passed here matches the 4.0 mm diameter of device, so DiscAperture takes a radius.
    // Unlike setApertureDiameter, this setter leaves the list of geometries alone, since an
    // archive restores that separately.
    sameNames.setAperture(std::make_shared<geometry::DiscAperture>(2.0, L""), testingKey());
    EXPECT_TRUE(sameNames.isSameDevice(device));
    EXPECT_EQ(sameNames.getNumGeometries(), 0u) << "restoring the aperture builds no geometries";
}

TEST(CapellaDeviceDescriptionTest, ModelNames)
{
    using Type = CapellaInstrumentType;
    // The Xp editions share the name of their plain counterpart. An unset type and one made from
    // unknown text both end in the fallback name instead of an error.
    const std::pair<Type, const wchar_t*> cases[] = {
        { Type(Type::Capella_Advanced), L"Capella Advanced" },
        { Type(Type::Capella_Xp_Advanced), L"Capella Advanced" },
        { Type(Type::Capella_Standard), L"Capella Standard" },
        { Type(Type::Capella_Xp_Standard), L"Capella Standard" },
        { Type(Type::Capella_Densitometer), L"Capella Basic Plus" },
        { Type(Type::Capella_Basic), L"Capella Basic" },
        { Type(Type::Capella_Xp_Basic), L"Capella Basic" },
        { Type(), L"Unidentified Capella" },
        { Type(std::wstring(L"Capella_Pro")), L"Unidentified Capella" },
    };
    for (const auto& [type, model] : cases)
        EXPECT_EQ(CapellaDeviceDescription::getModelName(type), model) << type.string();
}

TEST(Capella2DeviceDescriptionTest, ModelNames)
{
    using Type = Capella2InstrumentType;
    EXPECT_EQ(Capella2DeviceDescription::getModelName(Type(Type::Capella2)), L"Capella 2");
    EXPECT_EQ(
        Capella2DeviceDescription::getModelName(Type(Type::Capella2_Plus)), L"Capella 2 Plus");
    // Here the Xp edition has a name of its own, unlike in the first Capella generation.
    EXPECT_EQ(Capella2DeviceDescription::getModelName(Type(Type::Capella2_Xp)), L"Capella 2 Xp");
    EXPECT_EQ(Capella2DeviceDescription::getModelName(Type()), L"Unidentified Capella 2");

    const Capella2DeviceDescription device(Type(Type::Capella2_Plus), L"9");
    EXPECT_EQ(device.getModel(), L"Capella 2 Plus");
    // Same default as the first generation: 4.0 mm and four illuminations, starting with M0.
    expectRingGeometries(device, 4.0,
        { Illum::M0_Incandescent, Illum::M1_Daylight, Illum::M2_UVExcluded, Illum::M3_Polarized });
}

TEST(VegaDeviceDescriptionTest, NewDescription)
{
    const VegaDeviceDescription device(L"SN");
    EXPECT_EQ(device.getManufacturer(), L"Orvane");
    EXPECT_EQ(device.getModel(), L"Vega");
    EXPECT_EQ(device.getSerialNumber(), L"SN");
    EXPECT_EQ(device.getCalibrationStandard(), L"OVGA");
    // One geometry fewer than the Capella classes: there is none under M3, which the lookup tests
    // further down have to allow for.
    expectRingGeometries(
        device, 3.0, { Illum::M0_Incandescent, Illum::M1_Daylight, Illum::M2_UVExcluded });
    EXPECT_EQ(device.getGeometries()[0]->getAperture()->getName(), L"3.0 mm");
    // A second constructor takes the model name first, then the serial number; the short one uses
    // Vega.
    EXPECT_EQ(VegaDeviceDescription(L"Vega S", L"SN").getModel(), L"Vega S");

    // The Vega makes a new aperture on each call, so the two pointers differ although the diameter
    // is the same. A Capella answers with the one object it holds.
    const auto first = device.createDefaultAperture(L"");
    const auto second = device.createDefaultAperture(L"");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_DOUBLE_EQ(second->getDiameterMM(), 3.0);

    const auto wavelengths = VegaDeviceDescription::getWavelengths();
    // 36 values from 380 to 730, where the Capella classes have 31. Evenly spaced, that is again a
    // step of 10.
    ASSERT_EQ(wavelengths.size(), 36);
    EXPECT_EQ(wavelengths[0], 380.0f);
    EXPECT_EQ(wavelengths[35], 730.0f);
}

TEST(VegaDeviceDescriptionTest, SameDeviceByNamesOnly)
{
    const VegaDeviceDescription device(L"SN");
    VegaDeviceDescription grown(L"SN");
    grown.emplaceGeometry(GeometryPtr(AnnularSpotGeometry::fromAngles(45.0, 0.0,
        ov::make_not_null_shared<geometry::DiscAperture>(1.5, L""), L"",
        StandardIllumination(Illum::LED))));
    // An added geometry does not make it another device; a different serial number does.
    EXPECT_TRUE(device.isSameDevice(grown));
    EXPECT_FALSE(device.isSameDevice(VegaDeviceDescription(L"other")));
}

// The lookup by illumination and the adding of geometries are shared by the
// three classes.
template <typename Device> class IlluminationLookupTest : public ::testing::Test {
};

// The constructors take different arguments, so the makers give the typed tests one uniform
// make(). An unset instrument type is enough, as the geometries do not depend on it.
struct CapellaMaker {
    static CapellaDeviceDescription make()
    {
        return CapellaDeviceDescription(CapellaInstrumentType(), L"1");
    }
};
struct Capella2Maker {
    static Capella2DeviceDescription make()
    {
        return Capella2DeviceDescription(Capella2InstrumentType(), L"1");
    }
};
struct VegaMaker {
    static VegaDeviceDescription make() { return VegaDeviceDescription(L"1"); }
};

using Makers = ::testing::Types<CapellaMaker, Capella2Maker, VegaMaker>;
// Runs the typed tests below once per maker, with TypeParam as the maker and not as the device
// class.
TYPED_TEST_SUITE(IlluminationLookupTest, Makers);

TYPED_TEST(IlluminationLookupTest, GeometryOfAnIllumination)
{
    // Not const, because a geometry is added at the end of the test.
    auto device = TypeParam::make();
    const auto& geometries = device.getGeometries();
    // The lookup accepts the bare enumeration value as well as a StandardIllumination. The indices
    // follow the list order M0, M1, M2 and, where present, M3.
    EXPECT_TRUE(testing::sameGeometry(device.getGeometry(Illum::M0_Incandescent), geometries[0]));
    EXPECT_TRUE(testing::sameGeometry(
        device.getGeometry(StandardIllumination(Illum::M2_UVExcluded)), geometries[2]));
    // None of the three classes starts with a geometry under these, and a miss throws. The message
    // ends with the name of the illumination asked for.
    for (const auto missing : { Illum::Flash, Illum::LED, Illum::Ambient, Illum::Custom })
        EXPECT_TRUE(throwsWithMessage<std::runtime_error>([&] { device.getGeometry(missing); },
            "no geometry for illuminant " + StandardIllumination(missing).string()));
    // The Capella classes have four geometries and answer for M3; the Vega has three and must
    // throw.
    if (geometries.size() == 4)
        EXPECT_TRUE(testing::sameGeometry(device.getGeometry(Illum::M3_Polarized), geometries[3]));
    else
        EXPECT_TRUE(
            throwsWithMessage<std::runtime_error>([&] { device.getGeometry(Illum::M3_Polarized); },
                "no geometry for illuminant M3_Polarized"));

    // A geometry under a spectral illumination never answers.
    const ov::Spectrum spectrum;
    // This geometry gets a measured spectrum in place of a standard illumination. Custom is the
    // value closest to it, and asking for that must still fail after the adding.
    device.emplaceGeometry(GeometryPtr(AnnularSpotGeometry::fromAngles(
        45.0, 0.0, ov::make_not_null_shared<geometry::DiscAperture>(2.0, L""), L"", spectrum)));
    EXPECT_THROW(device.getGeometry(Illum::Custom), std::runtime_error);
}

TYPED_TEST(IlluminationLookupTest, AddsSpotGeometriesOnly)
{
    auto device = TypeParam::make();
    const std::size_t count = device.getNumGeometries();
    // Same angles, same aperture object and same illumination as the listed geometry at index 1,
    // so the device answers with that one and adds nothing.
    const auto equal = AnnularSpotGeometry::fromAngles(45.0, 0.0,
        device.getGeometries()[1]->getAperture(), L"", StandardIllumination(Illum::M1_Daylight));
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(equal)), device.getGeometries()[1]));

    // Another kind of spot geometry than the rings the device was built with, and under an
    // illumination it does not have yet.
    const auto spot = BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45.0, 45.0, 180.0,
        ov::make_not_null_shared<geometry::DiscAperture>(2.0, L""), L"",
        StandardIllumination(Illum::Flash));
    // Passed as a pointer to a spot geometry, which emplaceGeometry takes as well as the general
    // GeometryPtr.
    const auto added
        = device.emplaceGeometry(ov::not_null<std::shared_ptr<const SpotGeometry>>(spot));
    EXPECT_TRUE(testing::sameGeometry(added, spot));
    // Once added, the geometry takes part in the lookup by illumination, although Flash was
    // missing before.
    EXPECT_TRUE(testing::sameGeometry(device.getGeometry(Illum::Flash), spot));

    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        [&] { device.emplaceGeometry(GeometryPtr(someImageGeometry())); },
        "invalid geometry type"));
    // Of the three calls one added something: the equal ring geometry was already there and the
    // image geometry was refused.
    EXPECT_EQ(device.getNumGeometries(), count + 1);
}

TEST(SingleAngleFamiliesTest, ArchiveConstructorsLeaveEverythingEmpty)
{
    const CapellaDeviceDescription capella(testingKey());
    const Capella2DeviceDescription capella2(testingKey());
    const VegaDeviceDescription vega(testingKey());
    // The casts give the three addresses one common type, without which the braced list could not
    // be deduced.
    for (const FixedGeometryDeviceDescription* device :
        { static_cast<const FixedGeometryDeviceDescription*>(&capella),
            static_cast<const FixedGeometryDeviceDescription*>(&capella2),
            static_cast<const FixedGeometryDeviceDescription*>(&vega) }) {
        EXPECT_EQ(device->getNumGeometries(), 0u);
        EXPECT_EQ(device->getModel(), L"");
        // The ordinary Vega constructor fills this in; here it stays empty until it is restored.
        EXPECT_EQ(device->getCalibrationStandard(), L"");
        EXPECT_EQ(device->getPreviewGeometry(), nullptr);
    }
    // This null is the state that the comparison of devices has to cope with.
    EXPECT_EQ(capella.getAperture(), nullptr);
    EXPECT_EQ(capella2.getAperture(), nullptr);
    // A static function of the shared family class, so it needs no device and does not depend on
    // restored data.
    EXPECT_EQ(CapellaFamilyDeviceDescription::getWavelengths().size(), 31);
}

} // namespace
} // namespace ov::measurement
