/*
 * Writes device descriptions through a shared pointer to their base class and checks both the
 * stored bytes and the object read back. A written pointer starts with a null flag of one byte and
 * a type index of eight, followed by nested records that each end in a byte count.
 * registeredDevices supplies one sample per registered class to the round trip and damage tests,
 * so its order has to follow the type indices. The remaining tests look at single fields: the
 * preview geometry, instrument types, apertures and sphere radii.
 */
#include "archive/ArchiveFixtures.h"

#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/devices/Altair5DeviceDescription.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/CapellaDeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/devices/PolluxxDeviceDescription.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>
#include <ov/measurement/devices/VegaDeviceDescription.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/UnarchivingKey.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using namespace archive::testing;
using DeviceHandle = std::shared_ptr<const DeviceDescription>;
using ov::serialization::UnarchivingKeyForTesting;

/// Fills the texts the constructors leave empty, so every field is seen.
template <typename T> std::shared_ptr<T> withTexts(std::shared_ptr<T> device)
{
    device->setSDKVersion(L"SDK 3.1");
    // The letter outside ASCII shows that the text is not narrowed on its way through the archive.
    device->setFirmwareVersion(L"FW \u00E9 1.0");
    device->setCalibrationStandard(L"Tile 7");
    return device;
}

/// A description with two spot geometries, the second its preview.
template <typename T> std::shared_ptr<T> withGeometries(std::shared_ptr<T> device)
{
    device->setManufacturer(L"Maker");
    device->setModel(L"Model");
    device->setSerialNumber(L"SN-1");
    device->emplaceGeometry(GeometryPtr(archivedSpotGeometry(L"45as15", 15).get()));
    // The preview is set from what emplaceGeometry returns, so it is the list element itself and
    // not an equal copy. That makes it position 1 in previewPosition, and it is stored as a
    // reference by name.
    device->setPreviewGeometry(
        device->emplaceGeometry(GeometryPtr(archivedSpotGeometry(L"45as45", 45).get())).get());
    return withTexts(device);
}

// Uses the constructor meant for reading, which takes no device data, so a test can set just the
// field it is about.
template <typename T> std::shared_ptr<T> blank()
{
    return std::make_shared<T>(UnarchivingKeyForTesting::make());
}

/// The position of the preview among the description's own geometries, or
/// -1 when it is none of them (or there is none).
std::ptrdiff_t previewPosition(const DeviceDescription& device)
{
    // Null for a description that keeps no list of its own, which then counts as having no
    // position.
    const auto* fixed = dynamic_cast<const FixedGeometryDeviceDescription*>(&device);
    const auto preview = device.getPreviewGeometry();
    if (!fixed || !preview)
        return -1;
    const auto& list = fixed->getGeometries();
    // Compares identity, not content: an equal geometry outside the list must not be taken for the
    // element.
    const auto at = std::find_if(list.begin(), list.end(),
        [&](const GeometryPtr& geometry) { return geometry.get() == preview; });
    return at == list.end() ? -1 : at - list.begin();
}

// A failing ASSERT leaves this helper but not the calling test, so a caller's loop goes on with
// its next case.
void expectSameDescription(const DeviceDescription& original, const DeviceDescription& read)
{
    // typeid on a reference gives the class of the object itself, so reading back a base or
    // sibling class is noticed before the fields are compared.
    ASSERT_EQ(typeid(read), typeid(original));
    EXPECT_EQ(read.getManufacturer(), original.getManufacturer());
    EXPECT_EQ(read.getModel(), original.getModel());
    EXPECT_EQ(read.getSerialNumber(), original.getSerialNumber());
    EXPECT_EQ(read.getSDKVersion(), original.getSDKVersion());
    EXPECT_EQ(read.getFirmwareVersion(), original.getFirmwareVersion());
    EXPECT_EQ(read.getCalibrationStandard(), original.getCalibrationStandard());

    // The casts throw std::bad_cast for a description without a fixed list, so this helper suits
    // just the classes that have one.
    const auto& originalList
        = dynamic_cast<const FixedGeometryDeviceDescription&>(original).getGeometries();
    const auto& readList
        = dynamic_cast<const FixedGeometryDeviceDescription&>(read).getGeometries();
    // The sizes must agree before the loop indexes both lists; the order of the geometries is part
    // of the comparison.
    ASSERT_EQ(readList.size(), originalList.size());
    for (std::size_t i = 0; i < readList.size(); ++i) {
        // Names are compared on their own because isSameGeometry can accept geometries that differ
        // in name.
        EXPECT_EQ(readList[i]->getName(), originalList[i]->getName());
        EXPECT_TRUE(originalList[i]->isSameGeometry(*readList[i])) << originalList[i]->getName();
    }

    // Either both previews are null or neither is, which the dereference of both below relies on.
    ASSERT_EQ(read.getPreviewGeometry() == nullptr, original.getPreviewGeometry() == nullptr);
    EXPECT_EQ(previewPosition(read), previewPosition(original))
        << "the preview is the same list element";
    if (original.getPreviewGeometry()) {
        // Also compares previews that lie outside the list, for which both positions are merely
        // -1.
        EXPECT_TRUE(original.getPreviewGeometry()->isSameGeometry(*read.getPreviewGeometry()));
    }
}

struct DeviceCase {
    const char* name;
    // Each call builds a new description, so a test may change the one it gets without affecting
    // others.
    std::function<DeviceHandle()> make;
};

/// One description of every registered class, in the order of their type
/// indices 16 to 36.
const std::vector<DeviceCase>& registeredDevices()
{
    // The position in this list plus 16 is the type index: Capella at position 16 has index 32,
    // and Polluxx at 20 has 36. A new entry therefore has to go where its index puts it, or the
    // index check and the lookup of Capella by position break.
    static const std::vector<DeviceCase> cases = {
        { "SingleAngle",
            [] { return withGeometries(std::make_shared<SingleAngleDeviceDescription>()); } },
        { "MultiAngle",
            [] { return withGeometries(std::make_shared<MultiAngleDeviceDescription>()); } },
        { "Sphere",
            [] {
                // expectSameDescription does not look at the two radii; they put values other than
                // zero into the record.
                auto device = withGeometries(std::make_shared<SphereDeviceDescription>());
                device->setSphereRadiusMM(76.2);
                device->setSphereOpeningRadiusMM(12.5);
                return device;
            } },
        { "Mizarx",
            [] { return withTexts(std::make_shared<MizarxDeviceDescription>(L"Mizar 3", L"7")); } },
        { "Vega", [] { return withTexts(std::make_shared<VegaDeviceDescription>(L"V-1")); } },
        { "Altair5",
            [] {
                return withTexts(std::make_shared<Altair5DeviceDescription>(
                    Altair5InstrumentType(L"SR5A_QC"), L"5"));
            } },
        { "Altair9x",
            [] {
                return withTexts(std::make_shared<Altair9xDeviceDescription>(
                    Altair9xInstrumentType(Altair9xInstrumentType::Markeb94), L"9"));
            } },
        { "Altair96",
            [] { return withTexts(std::make_shared<Altair96DeviceDescription>(L"96")); } },
        { "Altair98",
            [] { return withTexts(std::make_shared<Altair98DeviceDescription>(L"98")); } },
        { "Altair98Unofficial",
            [] {
                return withTexts(
                    std::make_shared<Altair98UnofficialGeometriesDeviceDescription>(L"98u"));
            } },
        { "Rigelx",
            [] {
                // The description starts with empty spectral and image lists, so the two
                // geometries come from withGeometries.
                return withGeometries(
                    std::make_shared<RigelxDeviceDescription>(RigelxInstrumentType(L"ANK6_QC"),
                        L"R", RigelxDeviceDescription::SpectralGeometryList {},
                        RigelxDeviceDescription::ImageGeometryList {}));
            } },
        { "Rigel6", [] { return withTexts(std::make_shared<Rigel6DeviceDescription>(L"6")); } },
        { "Rigel12", [] { return withTexts(std::make_shared<Rigel12DeviceDescription>(L"12")); } },
        { "Lyra",
            [] {
                return withTexts(std::make_shared<LyraDeviceDescription>(
                    LyraInstrumentType(LyraInstrumentType::LY3200), L"L"));
            } },
        { "MirachXI",
            [] { return withTexts(std::make_shared<MirachXIDeviceDescription>(L"XI")); } },
        { "QXJAlgol",
            [] { return withTexts(std::make_shared<QXJAlgolDeviceDescription>(L"A", 470, 365)); } },
        { "Capella",
            [] {
                return withTexts(std::make_shared<CapellaDeviceDescription>(
                    CapellaInstrumentType(CapellaInstrumentType::Capella_Standard), L"C"));
            } },
        { "Altair91",
            [] { return withTexts(std::make_shared<Altair91DeviceDescription>(L"91")); } },
        { "Altair94",
            [] { return withTexts(std::make_shared<Altair94DeviceDescription>(L"94")); } },
        { "Sirius2Alpha",
            [] { return withTexts(std::make_shared<Sirius2AlphaDeviceDescription>(L"S2")); } },
        { "Polluxx",
            [] {
                return withTexts(std::make_shared<PolluxxDeviceDescription>(
                    PolluxInstrumentType(PolluxInstrumentType::POLLUX4UV), L"P"));
            } },
    };
    return cases;
}

// Needs at least nine bytes: the null flag at 0, then the index at 1 to 8.
std::uint64_t storedTypeIndex(const Bytes& data)
{
    std::uint64_t index = 0;
    // The lowest byte is stored first, so the loop runs from the top byte down. With 0x10 at
    // position 1 and zeros in 2 to 8 the result is 16.
    for (int i = 8; i >= 1; --i)
        index = (index << 8) | data[static_cast<std::size_t>(i)];
    return index;
}

TEST(DeviceRecordsTest, EveryRegisteredDescriptionReadsBackAsItWasWritten)
{
    std::uint64_t expectedIndex = 16;
    for (const DeviceCase& c : registeredDevices()) {
        SCOPED_TRACE(c.name);
        const DeviceHandle original = c.make();
        const Bytes data = writePointer(original);
        // The expected index advances with each case, even after a mismatch, so one wrong class
        // does not shift the ones that follow.
        EXPECT_EQ(storedTypeIndex(data), expectedIndex++);
        const auto read = readPointer<DeviceHandle>(data);
        ASSERT_NE(read, nullptr);
        expectSameDescription(*original, *read);
    }
}

TEST(DeviceRecordsTest, PolluxKeepsTextsGeometriesRadiiAndItsOwnPreview)
{
    auto pollux = withTexts(std::make_shared<PolluxxDeviceDescription>(
        PolluxInstrumentType(PolluxInstrumentType::POLLUX4UV), L"P-9"));
    pollux->setSphereRadiusMM(40.5);
    pollux->setSphereOpeningRadiusMM(9.25);
    // Guards the use of geometry 1 below.
    ASSERT_GE(pollux->getNumGeometries(), 2u);
    // Takes the second geometry, so that a reader falling back to the first would be noticed.
    pollux->setPreviewGeometry(pollux->getGeometry(std::uint64_t { 1 }).get());

    // The cast gives null if another class was read, which the next check catches before the radii
    // are used.
    const auto read = std::dynamic_pointer_cast<const PolluxxDeviceDescription>(
        roundTrip(DeviceHandle(pollux)));
    ASSERT_NE(read, nullptr);
    expectSameDescription(*pollux, *read);
    // Exact comparison is right here: 40.5 and 9.25 have exact binary forms and the archive must
    // not alter them.
    EXPECT_EQ(read->getSphereRadiusMM(), 40.5);
    EXPECT_EQ(read->getSphereOpeningRadiusMM(), 9.25);
    // The preview must point into the list of the description just read, not to a separate copy.
    EXPECT_EQ(read->getPreviewGeometry(), read->getGeometry(std::uint64_t { 1 }).get());
}

TEST(DeviceRecordsTest, PreviewOutsideTheListIsStoredWhole)
{
    auto device = withGeometries(std::make_shared<MultiAngleDeviceDescription>());
    // This geometry is never added to the list, so it cannot be stored as a name and position and
    // has to be written in full.
    const auto stranger = archivedSpotGeometry(L"45as-15", -15);
    device->setPreviewGeometry(stranger.get());
    const auto read = roundTrip(DeviceHandle(device));
    ASSERT_NE(read->getPreviewGeometry(), nullptr);
    // Reading creates a new geometry, so the address differs while the content agrees.
    EXPECT_NE(read->getPreviewGeometry(), stranger.get());
    EXPECT_TRUE(stranger->isSameGeometry(*read->getPreviewGeometry()));
    EXPECT_EQ(previewPosition(*read), -1);

    device->setPreviewGeometry(nullptr);
    // Each of the three counts takes four bytes, so the last 12 bytes are counts. The nine before
    // them are the variant index in eight bytes and the null flag in one.
    const Bytes data = writePointer(DeviceHandle(device));
    // The preview (variant index 1, isNull 1) ends the DeviceDescription
    // part, before the byte counts of the three frames around it.
    EXPECT_EQ(Bytes(data.end() - 4 * 3 - 9, data.end() - 4 * 3), concat({ u64(1), bytes({ 1 }) }));
    // A missing preview must stay missing and not be replaced by a geometry from the list.
    EXPECT_EQ(roundTrip(DeviceHandle(device))->getPreviewGeometry(), nullptr);
}

TEST(DeviceRecordsTest, SingleAndMultiAngleRecordsDifferOnlyInTheirIndex)
{
    const Bytes single = writePointer(
        DeviceHandle(withGeometries(std::make_shared<SingleAngleDeviceDescription>())));
    const Bytes multi = writePointer(
        DeviceHandle(withGeometries(std::make_shared<MultiAngleDeviceDescription>())));
    EXPECT_EQ(storedTypeIndex(single), 16u);
    EXPECT_EQ(storedTypeIndex(multi), 17u);
    // Skips the null flag and the type index, 1 + 8 bytes; the rest must match byte for byte.
    EXPECT_EQ(Bytes(single.begin() + 9, single.end()), Bytes(multi.begin() + 9, multi.end()));
}

TEST(DeviceRecordsTest, UnregisteredDescriptionsCannotBeWritten)
{
    // The strategy has no entry for this class, so writing fails and the message names the class
    // of the object.
    const DeviceHandle alnair = std::make_shared<Alnair12_6DeviceDescription>(L"A1");
    expectThrowWithMessage<ov::serialization::unknown_type>([&] { writePointer(alnair); },
        "'ov::measurement::Alnair12_6DeviceDescription' cannot be serialized.");

    // A null flag of 0 followed by an index with every bit set. No concrete class is known at that
    // point, so the message names the declared pointer type instead.
    const Bytes declared = concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(216) });
    expectThrowWithMessage<ov::serialization::unknown_type>(
        [&] { readPointer<DeviceHandle>(declared); },
        "'ov::measurement::DeviceDescription' cannot be deserialized.");
}

TEST(DeviceRecordsTest, InstrumentTypesAreStoredByName)
{
    // Sends one instrument type through a description that is otherwise blank, and returns the
    // type as read.
    const auto typeAfterRoundTrip = [](const std::wstring& name) {
        auto device = blank<Altair5DeviceDescription>();
        device->setInstrumentType(Altair5InstrumentType(name), UnarchivingKeyForTesting::make());
        return std::dynamic_pointer_cast<const Altair5DeviceDescription>(
            roundTrip(DeviceHandle(device)))
            ->getInstrumentType();
    };
    EXPECT_EQ(typeAfterRoundTrip(L"SR5A_QC").value(), 24);
    EXPECT_EQ(typeAfterRoundTrip(L"SiriusSimulation").value(), 29);
    // The lower-case name matches no listed type, so it gets 30, the number for unknown types, and
    // has to keep its text to be told from other unknown ones.
    const auto unlisted = typeAfterRoundTrip(L"sr5a_qc");
    EXPECT_EQ(unlisted.value(), 30);
    EXPECT_EQ(unlisted.wstring(), L"sr5a_qc");
    const auto unset = typeAfterRoundTrip(L"");
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(unset.wstring(), L"");

    // The unset type is the last record of the description: version 2, the
    // empty name.
    const Bytes data = writePointer(DeviceHandle(blank<Altair5DeviceDescription>()));
    // The last four bytes are the count of the enclosing frame. The 16 before them are the version
    // in four bytes, the text length 0 in eight and the record's own count of 8 in four.
    EXPECT_EQ(Bytes(data.end() - 4 - 16, data.end() - 4), record(2, u64(0)));

    auto rigel = blank<RigelxDeviceDescription>();
    rigel->setInstrumentType(RigelxInstrumentType(L"ank6_qc"), UnarchivingKeyForTesting::make());
    const auto readRigel
        = std::dynamic_pointer_cast<const RigelxDeviceDescription>(roundTrip(DeviceHandle(rigel)));
    // The number for unknown types depends on the enumeration: 11 here, against 30 for Altair5.
    EXPECT_EQ(readRigel->getInstrumentType().value(), 11);
    EXPECT_EQ(readRigel->getInstrumentType().wstring(), L"ank6_qc");
}

TEST(DeviceRecordsTest, CapellaWithoutApertureWritesANullPointer)
{
    // A blank description has no aperture, so the pointer is written as its null flag alone.
    const auto capella = blank<CapellaDeviceDescription>();
    const Bytes data = writePointer(DeviceHandle(capella));
    // isNull 1, then the byte count of the Capella frame.
    EXPECT_EQ(data[data.size() - 5], 1);
    const auto read = std::dynamic_pointer_cast<const CapellaDeviceDescription>(
        readPointer<DeviceHandle>(data));
    EXPECT_EQ(read->getAperture(), nullptr);

    // Position 16 is the Capella entry of registeredDevices; its regular constructor does supply
    // an aperture.
    const auto withAperture = std::dynamic_pointer_cast<const CapellaDeviceDescription>(
        roundTrip(DeviceHandle(registeredDevices()[16].make())));
    ASSERT_NE(withAperture->getAperture(), nullptr);
    EXPECT_GT(withAperture->getAperture()->getDiameterMM(), 0.0);
}

TEST(DeviceRecordsTest, PreviewPositionPastTheNamedGeometriesIsRefused)
{
    auto device = withGeometries(std::make_shared<SingleAngleDeviceDescription>());
    Bytes data = writePointer(DeviceHandle(device));
    // The reference: variant index 0, the name "45as45", position 0 among
    // the geometries of that name.
    const Bytes reference = concat({ u64(0), wideText("45as45"), u64(0) });
    // Searching for the variant index, name and position together finds the preview reference and
    // not the name inside the geometry's own record.
    const auto at = std::search(data.begin(), data.end(), reference.begin(), reference.end());
    // The position fills the last eight bytes of the match, lowest byte first. Setting that byte
    // to 1 asks for a second geometry named "45as45", but the list holds one.
    ASSERT_NE(at, data.end());
    *(at + static_cast<std::ptrdiff_t>(reference.size()) - 8) = 1;
    expectArchiveError<std::out_of_range>(
        [&] { readPointer<DeviceHandle>(data); }, "invalid vector subscript");
}

/// Damaged descriptions of every registered class, truncated or with one
/// bit flipped at seeded random places, end in an archive error or read as
/// some description, never in any other exception.
TEST(DeviceRecordsTest, DamagedDescriptionsFailOnlyAsArchiveErrors)
{
    // Gives true when reading ended in an archive error and false when a description was read.
    const auto readDamaged = [](const Bytes& damaged) {
        ov::serialization::Unarchiver in = readerOf(strategy(), damaged);
        DeviceHandle read;
        return failsOnlyAsArchiveError([&] { in >> read; });
    };
    // A fixed seed gives the same damage in each run, so a failure can be repeated from the traced
    // name and offset.
    std::mt19937 random(20261214);
    for (const DeviceCase& c : registeredDevices()) {
        SCOPED_TRACE(c.name);
        const Bytes data = writePointer(DeviceHandle(c.make()));
        for (int trial = 0; trial < 30; ++trial) {
            // The offset is below the size, so the truncated copy lacks at least one byte; at 0 it
            // is empty.
            const std::size_t at = random() % data.size();
            SCOPED_TRACE(at);
            EXPECT_TRUE(
                readDamaged(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at))))
                << "a truncated description cannot be read";
            Bytes flipped = data;
            // The shift is 0 to 7, so exactly one bit of the chosen byte changes.
            flipped[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            // The result is ignored because a flipped bit, for example inside a text, can still
            // leave a readable description.
            readDamaged(flipped);
        }
    }
}

} // namespace
} // namespace ov::measurement
