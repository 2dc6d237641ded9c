/*
 * Checks which geometries the Altair9x device descriptions offer, in which order and with which
 * properties. The instrument type passed to the constructor selects the model name and the
 * geometry set; the classes for single models supply a type of their own when just a serial number
 * is given. The tests go from names and order to the properties of the spots, then to the choice
 * by type, and end with geometries added to a blank device.
 */
#include <ov/measurement/devices/Altair9xDeviceDescription.h>

#include "families/FamilyTestSupport.h"

#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using Altair9xType = Altair9xInstrumentType;

using testing::geometryNames;

TEST(Altair9xDeviceDescriptionTest, ModelsHoldTheirGeometrySets)
{
    const Altair91DeviceDescription altair91(L"1");
    EXPECT_EQ(
        geometryNames(altair91), (std::vector<std::wstring> { L"45as25", L"45as45", L"45as75" }));
    // The preview is the same object as the second entry, 45as45, and not a copy of it. The order
    // of the set therefore matters to this check.
    EXPECT_EQ(altair91.getPreviewGeometry(), altair91.getGeometries()[1].get());
    EXPECT_EQ(altair91.getName(), L"Orvane Altair91 S/N 1");

    EXPECT_EQ(geometryNames(Altair94DeviceDescription(L"1")),
        (std::vector<std::wstring> { L"45as15", L"45as25", L"45as45", L"45as75", L"45as110" }));
    EXPECT_EQ(geometryNames(Altair96DeviceDescription(L"1")),
        (std::vector<std::wstring> {
            L"45as-15", L"45as15", L"45as25", L"45as45", L"45as75", L"45as110" }));

    const Altair98DeviceDescription altair98(L"1");
    const std::vector<std::wstring> names98 = geometryNames(altair98);
    // This must stop the test on a wrong size, because fixed positions up to 15 and the last
    // element are read below.
    ASSERT_EQ(names98.size(), 19u);
    EXPECT_EQ(names98[6], L"45as25az90");
    EXPECT_EQ(names98[9], L"45as60az-125.3");
    EXPECT_EQ(names98[15], L"15as38.3az43");
    EXPECT_EQ(names98.back(), L"15as46.9az-104.5");
    EXPECT_EQ(altair98.getPreviewGeometry()->getName(), L"45as45");
}

TEST(Altair9xDeviceDescriptionTest, GeometriesAreSixMillimetreSpotsNamedByTheirAngles)
{
    const Altair98DeviceDescription altair98(L"1");
    const auto& geometries = altair98.getGeometries();
    // The first get takes the shared pointer out of the non-null wrapper and the second one the
    // raw pointer for the cast. The name check below calls isKnownBy with its class named, which
    // bypasses any override, so the name must be recognised from the directions by the base class
    // itself.
    for (const GeometryPtr& geometry : geometries) {
        const auto* spot = dynamic_cast<const BidirectionalSpotGeometry*>(geometry.get().get());
        ASSERT_NE(spot, nullptr) << geometry->getName();
        EXPECT_DOUBLE_EQ(spot->getApertureDiameter(), 6.0);
        EXPECT_EQ(std::get<StandardIllumination>(spot->getIllumination()),
            StandardIllumination::M0_Incandescent);
        // The name is a theta-aspecular text of the geometry's own directions.
        EXPECT_TRUE(spot->BidirectionalGeometry::isKnownBy(spot->getName())) << spot->getName();
    }
    // One aperture per table: T45 and T15.
    EXPECT_EQ(geometries[0]->getAperture(), geometries[9]->getAperture());
    // Positions 0 to 9 belong to the first table and 10 to 18 to the second, 19 in all. The
    // comparison is between aperture objects: two spots of equal size from different tables still
    // do not share one.
    EXPECT_NE(geometries[9]->getAperture(), geometries[10]->getAperture());
}

TEST(Altair9xDeviceDescriptionTest, TypeChoosesModelAndSet)
{
    struct Case {
        Altair9xType type;
        const wchar_t* model;
        std::size_t geometryCount;
    };
    // A type can be known and still have no geometries, as Altair92 shows with its own model name
    // and a count of 0. An unset type and an unlisted text such as "Altair99" both fall back to
    // the unidentified model.
    const Case cases[] = {
        { Altair9xType(Altair9xType::Altair91_OEM), L"Altair91", 3 },
        { Altair9xType(Altair9xType::Markeb94), L"Altair94", 5 },
        { Altair9xType(Altair9xType::Tureis96), L"Altair96", 6 },
        { Altair9xType(Altair9xType::Tureis98), L"Altair98", 19 },
        { Altair9xType(Altair9xType::Altair92), L"Altair92", 0 },
        { Altair9xType(), L"Unidentified Altair9x", 0 },
        { Altair9xType(std::wstring(L"Altair99")), L"Unidentified Altair9x", 0 },
    };
    for (const Case& c : cases) {
        const Altair9xDeviceDescription device(c.type, L"7");
        EXPECT_EQ(device.getModel(), c.model);
        EXPECT_EQ(device.getManufacturer(), L"Orvane");
        EXPECT_EQ(device.getNumGeometries(), c.geometryCount) << c.model;
        // A preview exists exactly when the set is not empty, so callers have to expect null for
        // the last three cases.
        EXPECT_EQ(device.getPreviewGeometry() != nullptr, c.geometryCount != 0) << c.model;
    }
    // The model class does not bind the type.
    EXPECT_EQ(
        Altair91DeviceDescription(Altair9xType(Altair9xType::Altair98), L"1").getNumGeometries(),
        19u);
}

TEST(Altair9xDeviceDescriptionTest, UnofficialGeometries)
{
    const Altair98UnofficialGeometriesDeviceDescription device(L"1");
    const std::vector<std::wstring> names = geometryNames(device);
    // The 19 geometries of the Altair98 set and three more give 22. The additional ones stand at
    // the end, where the next check looks for them.
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(std::vector<std::wstring>(names.end() - 3, names.end()),
        (std::vector<std::wstring> { L"45as0", L"15as-30", L"15as-5" }));
    // The device has a full geometry set although its model text is the one used for unidentified
    // types, so the text does not tell whether geometries exist.
    EXPECT_EQ(device.getModel(), L"Unidentified Altair9x");
    EXPECT_EQ(device.getPreviewGeometry()->getName(), L"45as45");
}

TEST(Altair9xDeviceDescriptionTest, AcceptsOnlySpotGeometries)
{
    // The reading key makes a blank device with no geometries, which lets the test add its own and
    // count them from zero.
    Altair9xDeviceDescription device(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(device.getNumGeometries(), 0u);
    EXPECT_EQ(device.getName(), L"unkown device");

    const GeometryPtr gloss = GlossGeometry::fromGlossAngle(60,
        ov::make_not_null_shared<geometry::DiscAperture>(3.0, L""), L"", StandardIllumination());
    // A gloss geometry is accepted too. Adding the same one again returns it and leaves the count
    // at 1, so repeated calls do no harm.
    EXPECT_EQ(device.emplaceGeometry(gloss), gloss);
    EXPECT_EQ(device.emplaceGeometry(gloss), gloss);
    EXPECT_EQ(device.getNumGeometries(), 1u);

    const GeometryPtr image = AnnularImageGeometry::fromAngles(
        { 10, 10 }, { 1.0, 1.0 }, 45, 0, L"", StandardIllumination());
    // The refused image geometry must leave the set as it was, which the count after the exception
    // confirms.
    EXPECT_THROW(device.emplaceGeometry(image), std::runtime_error);
    EXPECT_EQ(device.getNumGeometries(), 1u);

    // The geometry name passed in has no influence here: a text that describes no geometry still
    // gives the 6 mm aperture.
    const auto aperture = device.createDefaultAperture(L"anything");
    ASSERT_NE(aperture, nullptr);
    EXPECT_DOUBLE_EQ(aperture->getDiameterMM(), 6.0);
    EXPECT_EQ(aperture->getName(), L"6.0 mm");
}

} // namespace
} // namespace ov::measurement
