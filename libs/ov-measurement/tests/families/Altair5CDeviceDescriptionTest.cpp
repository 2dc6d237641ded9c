/*
 * Checks the two editions of the Altair-5C description and the lookups that tell image,
 * trichromatic and spectral geometries apart. The generic edition lists the same six r15 names
 * twice, first as images and then as trichromatic spots, followed by six spectral r45 names. A
 * name alone is therefore ambiguous, so the tests compare objects by address against fixed list
 * positions. Changing the order of that list breaks the indices used throughout these tests.
 */
#include <ov/measurement/devices/Altair5CDeviceDescription.h>

#include "families/FamilyTestSupport.h"

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ov::measurement {
namespace {

using Altair5CType = Altair5CInstrumentType;
using testing::geometryNames;
using testing::throwsWithMessage;

// Tells an image from a spot geometry where the name cannot, since both kinds carry the r15 names.
// The cast gives null for any other class.
bool isBidirectionalImage(const GeometryPtr& geometry)
{
    return dynamic_cast<const BidirectionalImageGeometry*>(geometry.get().get()) != nullptr;
}

TEST(Altair5CDeviceDescriptionTest, GenericEdition)
{
    const Altair5CGenericDeviceDescription device(L"5");
    EXPECT_EQ(device.getManufacturer(), L"Orvane");
    EXPECT_EQ(device.getModel(), L"Altair-5C");
    EXPECT_EQ(device.getInstrumentType(), Altair5CType::Altair5C_OV);

    const std::vector<std::wstring> r15
        = { L"r15as-45", L"r15as-15", L"r15as-5", L"r15as15", L"r15as45", L"r15as80" };
    // Entries 0 to 5 are the images, 6 to 11 the trichromatic spots of the same names and 12 to 17
    // the spectral ones. "r15as15" is thus entry 3 as an image and entry 9 as a trichromatic
    // geometry.
    std::vector<std::wstring> expected = r15;
    expected.insert(expected.end(), r15.begin(), r15.end());
    expected.insert(expected.end(),
        { L"r45as-15", L"r45as15", L"r45as25", L"r45as45", L"r45as75", L"r45as110" });
    EXPECT_EQ(geometryNames(device), expected);

    const auto& geometries = device.getGeometries();
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const GeometryPtr& geometry = geometries[i];
        // Adds the index to each failure message, as the names repeat and would not identify the
        // entry.
        SCOPED_TRACE(i);
        EXPECT_EQ(isBidirectionalImage(geometry), i < 6);
        EXPECT_EQ(
            testing::standardIlluminationOf(*geometry), StandardIllumination::M0_Incandescent);
        if (isBidirectionalImage(geometry)) {
            EXPECT_EQ(geometry->getColumns(), 400u);
            EXPECT_EQ(geometry->getRows(), 320u);
            // A cast to a reference throws std::bad_cast on a wrong class, so the size checks
            // cannot run on something that is not an image. 400 by 320 pixels over 10 by 8 mm
            // makes square pixels of 0.025 mm.
            const auto& image = dynamic_cast<const ImageGeometry&>(*geometry);
            EXPECT_DOUBLE_EQ(image.getWidthMM(), 10.0);
            EXPECT_DOUBLE_EQ(image.getHeightMM(), 8.0);
        } else {
            EXPECT_NE(
                dynamic_cast<const BidirectionalSpotGeometry*>(geometry.get().get()), nullptr);
            EXPECT_DOUBLE_EQ(geometry->getAperture()->getDiameterMM(), 6.0);
        }
    }
    // The preview is the trichromatic geometry, not the image of that name.
    EXPECT_TRUE(testing::sameGeometry(device.getPreviewGeometry(), geometries[6]));
}

TEST(Altair5CDeviceDescriptionTest, AlphardEditionHasNoTrichromaticGeometriesAndNoPreview)
{
    const QXJAlphardDeviceDescription device(L"5");
    EXPECT_EQ(device.getManufacturer(), L"QXJ");
    EXPECT_EQ(device.getModel(), L"Alphard");
    // Ten names in an order of their own: r15as-5 comes before r15as-15, and r15as-45 and r45as-15
    // are absent. Indices from the generic edition do not carry over.
    EXPECT_EQ(geometryNames(device),
        (std::vector<std::wstring> { L"r15as-5", L"r15as-15", L"r15as15", L"r15as45", L"r15as80",
            L"r45as15", L"r45as25", L"r45as45", L"r45as75", L"r45as110" }));
    EXPECT_EQ(device.getTrichromaticGeometry(L"r15as15"), nullptr);
    EXPECT_EQ(device.getPreviewGeometry(), nullptr);
}

TEST(Altair5CDeviceDescriptionTest, OnlyTheTwoEditionsCanBeBuilt)
{
    // One type is unset and the other holds text that names no known type. The base class is
    // constructed directly, so its own constructor has to reject both.
    for (const Altair5CType& type : { Altair5CType(), Altair5CType(std::wstring(L"Altair5C_ZZ")) })
        EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
            [&] { Altair5CDeviceDescription(type, L"5"); }, "invalid instrument type"))
            << type.string();
}

TEST(Altair5CDeviceDescriptionTest, LookupsTellTheKindsApart)
{
    const Altair5CGenericDeviceDescription device(L"5");
    const auto& geometries = device.getGeometries();

    // The lookup without a kind prefers the trichromatic geometry, entry 9, although the image of
    // the same name stands earlier, at entry 3.
    EXPECT_TRUE(testing::sameGeometry(device.getGeometry(std::wstring(L"r15as15")), geometries[9]));
    EXPECT_TRUE(testing::sameGeometry(device.getTrichromaticGeometry(L"r15as15"), geometries[9]));
    EXPECT_TRUE(testing::sameGeometry(device.getImageGeometry(L"r15as15"), geometries[3]));
    // A name that exists under another kind gives null here, not a geometry of the wrong kind.
    EXPECT_EQ(device.getSpectralGeometry(L"r15as15"), nullptr);

    // "r45as25" is the third spectral name, so its entry is 12 + 2 = 14.
    EXPECT_TRUE(testing::sameGeometry(device.getSpectralGeometry(L"r45as25"), geometries[14]));
    EXPECT_EQ(device.getTrichromaticGeometry(L"r45as25"), nullptr);
    EXPECT_EQ(device.getImageGeometry(L"r45as25"), nullptr);
    EXPECT_TRUE(
        testing::sameGeometry(device.getGeometry(std::wstring(L"r45as25")), geometries[14]));
    EXPECT_EQ(device.getGeometry(std::wstring(L"r30as0")), nullptr);
}

TEST(Altair5CDeviceDescriptionTest, AddedGeometriesCountByTheirNames)
{
    Altair5CGenericDeviceDescription device(L"5");
    // A 45° geometry under a name of neither list is found by name, but is
    // neither spectral nor trichromatic.
    const auto extra = BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45.0, 60.0, 180.0,
        ov::make_not_null_shared<geometry::DiscAperture>(3.0, L""), L"extra",
        StandardIllumination(StandardIllumination::M0_Incandescent));
    EXPECT_TRUE(testing::sameGeometry(device.emplaceGeometry(GeometryPtr(extra)), extra));
    // The 18 built-in geometries plus the added one.
    EXPECT_EQ(device.getNumGeometries(), 19u);
    EXPECT_TRUE(testing::sameGeometry(device.getGeometry(std::wstring(L"extra")), extra));
    EXPECT_EQ(device.getSpectralGeometry(L"extra"), nullptr);

    // Same name, pixel count and size as the held image at entry 5. Adding it must return the held
    // object and leave the list as it was.
    const auto image = Altair5CDeviceDescription::createImageGeometryFromName(
        L"r15as80", { 400, 320 }, { 10.0, 8.0 });
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(image)), device.getGeometries()[5]));

    const auto ring = AnnularSpotGeometry::fromAngles(45.0, 0.0,
        ov::make_not_null_shared<geometry::DiscAperture>(3.0, L""), L"",
        StandardIllumination(StandardIllumination::M0_Incandescent));
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(ring)), ring)); // any spot geometry is welcome
    // 18 built in, plus "extra" and the ring; the repeated image added nothing.
    EXPECT_EQ(device.getNumGeometries(), 20u);
}

// All three factories reject a name they cannot read with the same error type, so the word for the
// kind in the message is what tells a caller which factory failed.
TEST(Altair5CDeviceDescriptionTest, FactoriesNameTheKindOfAnUnreadableName)
{
    EXPECT_TRUE(throwsWithMessage<MeasurementErrorOf<std::runtime_error>>(
        [] { Altair5CDeviceDescription::createSpectralGeometryFromName(L"45deg"); },
        "unknown spectral geometry name \"45deg\""));
    EXPECT_TRUE(throwsWithMessage<MeasurementErrorOf<std::runtime_error>>(
        [] { Altair5CDeviceDescription::createTrichromaticGeometryFromName(L"45deg"); },
        "unknown trichromatic geometry name \"45deg\""));
    EXPECT_TRUE(throwsWithMessage<MeasurementErrorOf<std::runtime_error>>(
        [] {
            Altair5CDeviceDescription::createImageGeometryFromName(
                L"r15d", { 400, 320 }, { 10.0, 8.0 });
        },
        "unknown image geometry name \"r15d\""));
}

TEST(Altair5CDeviceDescriptionTest, ModelNamesAndMatrix)
{
    EXPECT_EQ(Altair5CDeviceDescription::getModelName(Altair5CType()), L"Unidentified Altair-5C");
    // "Alphard" is a model name, not the text of an instrument type, so it counts as unknown just
    // like the unset type above. The type Altair5C_YV is what leads to that model.
    EXPECT_EQ(Altair5CDeviceDescription::getModelName(Altair5CType(std::wstring(L"Alphard"))),
        L"Unidentified Altair-5C");
    EXPECT_EQ(Altair5CDeviceDescription::getModelName(Altair5CType(Altair5CType::Altair5C_YV)),
        L"Alphard");

    const ov::MatrixT<float, 3, 3> matrix
        = Altair5CDeviceDescription::getTrichromaticColorSpaceToXYZ();
    // The matrix has to be the identity, so trichromatic values pass to XYZ unchanged. Exact
    // comparison is fine, as 0 and 1 have exact float forms.
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            EXPECT_EQ(matrix(row, column), row == column ? 1.0f : 0.0f) << row << ", " << column;

    // The description is a temporary that is gone after this statement, so the aperture has to
    // outlive the device that made it.
    const auto aperture = Altair5CGenericDeviceDescription(L"5").createDefaultAperture(L"");
    ASSERT_NE(aperture, nullptr);
    EXPECT_DOUBLE_EQ(aperture->getDiameterMM(), 6.0);
}

TEST(Altair5CDeviceDescriptionTest, ArchiveConstructorsLeaveEverythingEmpty)
{
    const auto key = ov::serialization::UnarchivingKeyForTesting::make();
    const Altair5CGenericDeviceDescription generic(key);
    const QXJAlphardDeviceDescription alphard(key);
    // The casts give both pointers the type of the common base, without which the braced list
    // would have no single element type. Neither edition may fill in its model or geometries here,
    // unlike the constructors that take a serial number.
    for (const Altair5CDeviceDescription* device :
        { static_cast<const Altair5CDeviceDescription*>(&generic),
            static_cast<const Altair5CDeviceDescription*>(&alphard) }) {
        EXPECT_EQ(device->getNumGeometries(), 0u);
        EXPECT_EQ(device->getModel(), L"");
        EXPECT_FALSE(device->getInstrumentType().isSet());
        EXPECT_EQ(device->getPreviewGeometry(), nullptr);
    }
}

} // namespace
} // namespace ov::measurement
