/*
 * Checks how an Altair5DeviceDescription derives maker, model and geometries from its instrument
 * type, or takes the geometry names from the caller instead. Geometries are made from their names
 * as 12 mm spots under M0, and one that is already held is returned instead of being added twice.
 * The remaining tests cover lookup, refusal of other geometry classes and the archive constructor,
 * which leaves the description empty until its type is set separately.
 */
#include <ov/measurement/devices/Altair5DeviceDescription.h>

#include "families/FamilyTestSupport.h"

#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using Altair5Type = Altair5InstrumentType;
using testing::geometryNames;
using testing::latin1;
using testing::throwsWithMessage;

// The three lists a type can lead to. Each contains r45as45, which the type test relies on when it
// expects that preview in every case.
const std::vector<std::wstring> listA = { L"r45as25", L"r45as45", L"r45as75" };
const std::vector<std::wstring> listB = { L"r45as15", L"r45as45", L"r45as110" };
const std::vector<std::wstring> listC
    = { L"r45as15", L"r45as25", L"r45as45", L"r45as75", L"r45as110" };

// One row of the type table. The names pointer refers to one of the lists above, which live as
// long as the program, so a row owns nothing.
struct TypeCase {
    Altair5Type type;
    const wchar_t* manufacturer;
    const wchar_t* model;
    const std::vector<std::wstring>* names;
};

TEST(Altair5DeviceDescriptionTest, TypeDecidesMakerModelAndGeometries)
{
    // The part before the underscore picks the list: SR3N gives listA, SR3W listB and SR5A listC.
    // The part after it picks the maker, so SR3N_RK and SR3N_PV differ in nothing else, while QC
    // and MH also change the model. Unset and unknown types fall back to the longest list.
    const TypeCase cases[] = {
        { Altair5Type(), L"Unknown", L"Unidentified Altair-5", &listC },
        { Altair5Type(std::wstring(L"SR9X_ZZ")), L"Unknown", L"Unidentified Altair-5", &listC },
        { Altair5Type(Altair5Type::SR3N_RK), L"Ralvek", L"Altair-3", &listA },
        { Altair5Type(Altair5Type::SR3N_PV), L"Pelvor", L"Altair-3", &listA },
        { Altair5Type(Altair5Type::SR3N_OV), L"Orvane", L"Altair-3", &listA },
        { Altair5Type(Altair5Type::SR3W_YV), L"Yenvar", L"Altair-3", &listB },
        { Altair5Type(Altair5Type::SR3W_OV), L"Orvane", L"Altair-3", &listB },
        { Altair5Type(Altair5Type::SR5A_TK), L"TEVK", L"Altair-5", &listC },
        { Altair5Type(Altair5Type::SR5A_PV), L"Pelvor", L"Altair-5", &listC },
        { Altair5Type(Altair5Type::SR5A_QC), L"Orvane", L"Altair-5 QC", &listC },
        { Altair5Type(Altair5Type::SR5A_MH), L"QXJ", L"Mirach GO", &listC },
        { Altair5Type(Altair5Type::SR5A_IR), L"Irvo", L"Altair-5", &listC },
        { Altair5Type(Altair5Type::SiriusSimulation), L"Unknown", L"SDK Simulated Altair-5",
            &listC },
    };
    for (const TypeCase& c : cases) {
        const Altair5DeviceDescription device(c.type, L"7");
        SCOPED_TRACE(c.type.string());
        EXPECT_EQ(device.getManufacturer(), c.manufacturer);
        EXPECT_EQ(device.getModel(), c.model);
        EXPECT_EQ(device.getSerialNumber(), L"7");
        EXPECT_EQ(device.getInstrumentType(), c.type);
        EXPECT_EQ(geometryNames(device), *c.names);
        // Fatal, because the next line dereferences the preview.
        ASSERT_NE(device.getPreviewGeometry(), nullptr);
        EXPECT_EQ(device.getPreviewGeometry()->getName(), L"r45as45");
        // The preview must be the very object in the list, not an equal copy.
        EXPECT_TRUE(testing::sameGeometry(
            device.getPreviewGeometry(), device.getGeometry(std::wstring(L"r45as45"))));
    }
}

TEST(Altair5DeviceDescriptionTest, UnknownTypeKeepsItsText)
{
    // Type texts are matched with regard to case: "sr5a_qc" is not SR5A_QC. It is kept as written
    // and reported as set but unknown, a state distinct from the unset type at the end of this
    // test.
    const Altair5DeviceDescription device(Altair5Type(std::wstring(L"sr5a_qc")), L"7");
    EXPECT_TRUE(device.getInstrumentType().isSetButUnknown());
    EXPECT_EQ(device.getInstrumentType().wstring(), L"sr5a_qc");
    EXPECT_EQ(device.getInstrumentType().value(), 30);
    EXPECT_FALSE(Altair5DeviceDescription(Altair5Type(), L"7").getInstrumentType().isSet());
}

TEST(Altair5DeviceDescriptionTest, EveryGeometryIsA12MillimetreSpotUnderM0)
{
    const Altair5DeviceDescription device(Altair5Type(Altair5Type::SR5A_OV), L"7");
    for (const GeometryPtr& geometry : device.getGeometries()) {
        // The trace needs narrow text, hence the conversion of the wide name.
        SCOPED_TRACE(latin1(geometry->getName()));
        EXPECT_NE(dynamic_cast<const BidirectionalSpotGeometry*>(geometry.get().get()), nullptr);
        EXPECT_DOUBLE_EQ(geometry->getAperture()->getDiameterMM(), 12.0);
        EXPECT_EQ(geometry->getAperture()->getName(), L"12.0 mm");
        EXPECT_EQ(
            testing::standardIlluminationOf(*geometry), StandardIllumination::M0_Incandescent);
    }
}

TEST(Altair5DeviceDescriptionTest, CallersGeometryNames)
{
    // An explicit empty list means no geometries; it does not fall back to the list for the type.
    // With nothing listed there is no preview either.
    const Altair5DeviceDescription none(Altair5Type(), {}, L"7");
    EXPECT_EQ(none.getNumGeometries(), 0u);
    EXPECT_EQ(none.getPreviewGeometry(), nullptr);
    // For an unidentified type the digit is the number of geometries: 0 here, and 2 for the two
    // names further down.
    EXPECT_EQ(none.getModel(), L"Unidentified Altair-0");

    // The repeated r45as45 is dropped and the first one keeps its place. The type is a known one,
    // so the model stays "Altair-5" with only two geometries.
    const Altair5DeviceDescription twice(
        Altair5Type(Altair5Type::SR5A_LW), { "r45as45", "r45as110", "r45as45" }, L"7");
    EXPECT_EQ(geometryNames(twice), (std::vector<std::wstring> { L"r45as45", L"r45as110" }));
    EXPECT_EQ(twice.getModel(), L"Altair-5");

    EXPECT_EQ(Altair5DeviceDescription(Altair5Type(), { "r45as45", "r45as110" }, L"7").getModel(),
        L"Unidentified Altair-2");

    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        [] {
            // One unreadable name fails the whole construction, even after a good one.
            Altair5DeviceDescription(Altair5Type(), { "r45as45", "45deg" }, L"7");
        },
        "unknown spectral geometry name \"45deg\""));
}

TEST(Altair5DeviceDescriptionTest, LookupAndAddingGeometries)
{
    Altair5DeviceDescription device(Altair5Type(Altair5Type::SR3N_KT), L"7");
    EXPECT_EQ(device.getSpectralGeometry(L"r45as15"), nullptr);
    // Lookup by name ignores case, unlike the matching of type texts.
    EXPECT_TRUE(
        testing::sameGeometry(device.getSpectralGeometry(L"R45AS25"), device.getGeometries()[0]));

    // A new object that equals the held third entry. Adding it returns the held one and the list
    // stays at three.
    const auto again = Altair5DeviceDescription::createSpectralGeometryFromName(L"r45as75");
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(again)), device.getGeometries()[2]));
    // This name is not held yet, as the null lookup above shows, so it becomes the fourth entry
    // and can then be found by name.
    const auto added = device.emplaceGeometry(
        Altair5DeviceDescription::createSpectralGeometryFromName(L"r45as15"));
    EXPECT_EQ(device.getNumGeometries(), 4u);
    EXPECT_TRUE(testing::sameGeometry(device.getSpectralGeometry(L"r45as15"), added));

    // An image geometry is of the wrong class for this device; it is refused and the count stays
    // at four.
    const auto image = BidirectionalImageGeometry::fromCartesianCoordinates({ 4, 3 }, { 4.0, 3.0 },
        { 0.0, 0.0, 1.0 }, { 0.0, 0.0, 1.0 }, L"image",
        StandardIllumination(StandardIllumination::M0_Incandescent));
    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        [&] { device.emplaceGeometry(GeometryPtr(image)); }, "invalid geometry type"));
    EXPECT_EQ(device.getNumGeometries(), 4u);

    // The label has no effect on the size: text that names no aperture still gives the 12 mm one.
    const auto aperture = device.createDefaultAperture(L"anything");
    ASSERT_NE(aperture, nullptr);
    EXPECT_DOUBLE_EQ(aperture->getDiameterMM(), 12.0);
}

TEST(Altair5DeviceDescriptionTest, ArchiveConstructorLeavesEverythingEmpty)
{
    Altair5DeviceDescription device(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(device.getNumGeometries(), 0u);
    EXPECT_EQ(device.getModel(), L"");
    EXPECT_EQ(device.getPreviewGeometry(), nullptr);
    EXPECT_FALSE(device.getInstrumentType().isSet());
    // The setter asks for an unarchiving key, as the archive constructor does, so a type can be
    // supplied after construction when a description is restored.
    device.setInstrumentType(
        Altair5Type(Altair5Type::SR5A_QC), ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(device.getInstrumentType(), Altair5Type(Altair5Type::SR5A_QC));
}

} // namespace
} // namespace ov::measurement
