/*
 * Checks how pointers to polymorphic measurement classes are stored: an isNull byte, an eight-byte
 * type index, then the object's own data. storedTypeIndices pins a number to each class under its
 * demangled name, and oneObjectOfEachRegisteredClass supplies one object per class together with
 * functions that write it and read it back. The first test joins the two by name and compares the
 * index found in the bytes with the pinned one. Other tests fix the exact bytes of one aperture
 * and cover unknown indices, a wrong base class and storage without registered classes.
 */
#include "archive/ArchiveFixtures.h"

#include <ov/base/Demangle.h>
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/devices/Altair5DeviceDescription.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/CapellaDeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/devices/PolluxxDeviceDescription.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>
#include <ov/measurement/devices/VegaDeviceDescription.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/UnarchivingKey.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using namespace archive::testing;
using ov::serialization::unknown_type;
using ov::serialization::wrong_type;

/// The type index after the isNull flag.
std::uint64_t typeIndexOf(const Bytes& data)
{
    // One flag byte and eight index bytes make nine, the least a stored object can have.
    EXPECT_GE(data.size(), 9u);
    EXPECT_EQ(data[0], 0) << "an object follows";
    std::uint64_t index = 0;
    // The lowest byte is stored first, so the loop starts at byte 8, the highest, and works down
    // to byte 1. Bytes 0x0B, 0, 0, 0, 0, 0, 0, 0 after the flag give 11. Byte 0 is the flag and
    // takes no part.
    for (int i = 8; i >= 1; --i)
        index = (index << 8) | data[static_cast<std::size_t>(i)];
    return index;
}

/// The type index of every registered class. Stored files name classes by
/// these numbers, so none may ever change: a new class takes 38 and up.
const std::map<std::string, std::uint64_t>& storedTypeIndices()
{
    // The keys must match the text of ov::demangle for the dynamic type, namespaces included,
    // because the lookup compares whole strings. A key entered twice would be dropped silently by
    // std::map; the size check in the first test then fails. The table is built on the first call
    // and lives until the program ends, so references and iterators into it stay valid.
    static const std::map<std::string, std::uint64_t> indices = {
        // samples
        { "ov::measurement::ReflectanceSample", 1 },
        { "ov::measurement::TransmittanceSample", 2 },
        { "ov::measurement::GlossSample", 3 },
        // geometries
        { "ov::measurement::BidirectionalSpotGeometry", 4 },
        { "ov::measurement::BidirectionalImageGeometry", 5 },
        { "ov::measurement::DiffuseOrthoImageGeometry", 6 },
        { "ov::measurement::SphereGeometry", 7 },
        { "ov::measurement::GlossGeometry", 8 },
        { "ov::measurement::AnnularSpotGeometry", 9 },
        { "ov::measurement::AnnularImageGeometry", 10 },
        // apertures
        { "ov::measurement::geometry::DiscAperture", 11 },
        { "ov::measurement::geometry::RectangularAperture", 12 },
        // sample sources
        { "ov::measurement::geometry::SingleDirection", 13 },
        { "ov::measurement::geometry::IdealDiffuseIllumination", 14 },
        { "ov::measurement::geometry::IdealAnnularIllumination", 15 },
        // device descriptions
        { "ov::measurement::SingleAngleDeviceDescription", 16 },
        { "ov::measurement::MultiAngleDeviceDescription", 17 },
        { "ov::measurement::SphereDeviceDescription", 18 },
        { "ov::measurement::MizarxDeviceDescription", 19 },
        { "ov::measurement::VegaDeviceDescription", 20 },
        { "ov::measurement::Altair5DeviceDescription", 21 },
        { "ov::measurement::Altair9xDeviceDescription", 22 },
        { "ov::measurement::Altair96DeviceDescription", 23 },
        { "ov::measurement::Altair98DeviceDescription", 24 },
        { "ov::measurement::Altair98UnofficialGeometriesDeviceDescription", 25 },
        { "ov::measurement::RigelxDeviceDescription", 26 },
        { "ov::measurement::Rigel6DeviceDescription", 27 },
        { "ov::measurement::Rigel12DeviceDescription", 28 },
        { "ov::measurement::LyraDeviceDescription", 29 },
        { "ov::measurement::MirachXIDeviceDescription", 30 },
        { "ov::measurement::QXJAlgolDeviceDescription", 31 },
        { "ov::measurement::CapellaDeviceDescription", 32 },
        { "ov::measurement::Altair91DeviceDescription", 33 },
        { "ov::measurement::Altair94DeviceDescription", 34 },
        { "ov::measurement::Sirius2AlphaDeviceDescription", 35 },
        { "ov::measurement::PolluxxDeviceDescription", 36 },
        // measurements
        { "ov::measurement::Measurement", 37 },
    };
    return indices;
}

/// One object of a registered class, written and read back through a
/// pointer to its polymorphic base.
struct RegisteredObject {
    // Demangled dynamic type of the object, used as the key into storedTypeIndices.
    std::string typeName;
    // Holds its own share of the object, so it can still be called after the function that made
    // the object has returned.
    std::function<Bytes()> write;
    // Expects bytes as write makes them. It returns the demangled class of the object that was
    // built, or "null", which matches no pinned name, when the pointer read is null.
    std::function<std::string(const Bytes&)> readTypeName;
};

// Base is named by the caller and not deduced, since most arguments are pointers to a derived
// class and have to be converted first. The base decides the pointer type used for both writing
// and reading, while the real class survives in the object itself.
template <typename Base> RegisteredObject registered(std::shared_ptr<const Base> object)
{
    // Applied to a polymorphic object, typeid gives the class it was created as and not Base: a
    // GlossSample passed as Sample is listed as GlossSample. The pointer must not be null, because
    // it is dereferenced here.
    return { ov::demangle(typeid(*object)), [object] { return writePointer(object); },
        [](const Bytes& data) {
            // Reading through the same Base as writing matters: another base would end in
            // wrong_type, as ObjectOfAnotherBaseIsReadThenRefused shows.
            const auto read = readPointer<std::shared_ptr<const Base>>(data);
            return read ? ov::demangle(typeid(*read)) : std::string("null");
        } };
}

/// A blank object, as the reader makes it; the classes whose blank state
/// holds only values can be stored as such.
template <typename Base, typename T> RegisteredObject blank()
{
    // The key selects the constructor meant for reading, so no model, serial number or geometry
    // has to be made up for classes where just the index is of interest.
    return registered<Base>(
        std::make_shared<const T>(ov::serialization::UnarchivingKeyForTesting::make()));
}

// Lists the objects in the order of the pinned indices, 1 to 37, which makes a gap easy to spot;
// the test itself looks them up by name and does not depend on the order. A newly registered class
// needs an entry here as well as a row in storedTypeIndices, or the counts in the first test no
// longer agree.
std::vector<RegisteredObject> oneObjectOfEachRegisteredClass()
{
    using ov::serialization::UnarchivingKeyForTesting;
    // The first argument is the radius, so 2.0 belongs to the name "4 mm". The sphere geometry and
    // the annular spot geometry below share this aperture.
    const auto disc = ov::make_not_null_shared<geometry::DiscAperture>(2.0, L"4 mm");
    const ov::SizeT<std::uint64_t> pixels { 2, 3 };
    // The measurement at the end of the list is built with a real device description, made by the
    // ordinary constructor and not by the reading key.
    const std::shared_ptr<const DeviceDescription> device
        = std::make_shared<SingleAngleDeviceDescription>(L"Maker", L"Model", L"1");
    return {
        registered<Sample>(ReflectanceSample::fromReflectanceFactor(
            spectrumOf({ 400, 500 }, { 0.5f, 0.25f }), SpotGeometryPtr(archivedSpotGeometry()))
                               .get()),
        registered<Sample>(std::make_shared<const TransmittanceSample>(
            ov::MatrixT<float, 3, 1> { 0.1f, 0.2f, 0.3f }, ov::MatrixT<float, 3, 3>::identity(),
            SpotGeometryPtr(archivedSpotGeometry()))),
        registered<Sample>(GlossSample::fromGlossValue(
            87.5f, GlossGeometryPtr(glossGeometry()), spectrumOf({ 400, 700 }, { 1, 1 }))
                               .get()),
        registered<Geometry>(archivedSpotGeometry().get()),
        registered<Geometry>(
            BidirectionalImageGeometry::fromCartesianCoordinates(pixels, { 8.0, 6.0 },
                geometry::Direction { 0.5, 0, 0.8660254 }, geometry::Direction { 0, 0, 1 },
                L"Image", standardIllumination(StandardIllumination::LED))
                .get()),
        registered<Geometry>(DiffuseOrthoImageGeometry::fromCartesianCoordinates(pixels,
            { 5.0, 2.0 }, geometry::Direction { 0, 0, 1 }, L"Ortho",
            standardIllumination(StandardIllumination::LED))
                                 .get()),
        registered<Geometry>(SphereGeometry::createForReflectance(
            8.0, disc, 10.0, standardIllumination(StandardIllumination::Flash))
                                 .get()),
        registered<Geometry>(glossGeometry().get()),
        registered<Geometry>(AnnularSpotGeometry::fromAngles(
            45, 0, disc, L"Ring", standardIllumination(StandardIllumination::Custom))
                                 .get()),
        registered<Geometry>(AnnularImageGeometry::fromAngles(pixels, { 1.0, 3.5 }, 45, 0,
            L"Ring image", standardIllumination(StandardIllumination::Ambient))
                                 .get()),
        blank<geometry::Aperture, geometry::DiscAperture>(),
        blank<geometry::Aperture, geometry::RectangularAperture>(),
        blank<geometry::SampleSource, geometry::SingleDirection>(),
        blank<geometry::SampleSource, geometry::IdealDiffuseIllumination>(),
        blank<geometry::SampleSource, geometry::IdealAnnularIllumination>(),
        blank<DeviceDescription, SingleAngleDeviceDescription>(),
        blank<DeviceDescription, MultiAngleDeviceDescription>(),
        blank<DeviceDescription, SphereDeviceDescription>(),
        blank<DeviceDescription, MizarxDeviceDescription>(),
        blank<DeviceDescription, VegaDeviceDescription>(),
        blank<DeviceDescription, Altair5DeviceDescription>(),
        blank<DeviceDescription, Altair9xDeviceDescription>(),
        blank<DeviceDescription, Altair96DeviceDescription>(),
        blank<DeviceDescription, Altair98DeviceDescription>(),
        blank<DeviceDescription, Altair98UnofficialGeometriesDeviceDescription>(),
        blank<DeviceDescription, RigelxDeviceDescription>(),
        blank<DeviceDescription, Rigel6DeviceDescription>(),
        blank<DeviceDescription, Rigel12DeviceDescription>(),
        blank<DeviceDescription, LyraDeviceDescription>(),
        blank<DeviceDescription, MirachXIDeviceDescription>(),
        blank<DeviceDescription, QXJAlgolDeviceDescription>(),
        blank<DeviceDescription, CapellaDeviceDescription>(),
        blank<DeviceDescription, Altair91DeviceDescription>(),
        blank<DeviceDescription, Altair94DeviceDescription>(),
        blank<DeviceDescription, Sirius2AlphaDeviceDescription>(),
        blank<DeviceDescription, PolluxxDeviceDescription>(),
        registered<AnyMeasurement>(
            std::make_shared<const Measurement>(DeviceDescriptionPtr(device), L"id", L"name")),
    };
}

// Three checks close the circle: the strategy knows as many classes as the table has rows, every
// listed object has a row with the right index, and the listed objects together cover all rows.
// Leaving a class out of any one of the three places makes a check fail.
TEST(PolymorphicTypesTest, EveryRegisteredClassKeepsItsStoredIndex)
{
    const auto& indices = storedTypeIndices();
    // Guards the table itself: a lost row or a repeated key gives a size other than 37, and
    // comparing anything further with such a table would prove little.
    ASSERT_EQ(indices.size(), 37u);
    // Catches a class that was added to the strategy but not to the table, which the loop below
    // could not notice because it sees just the listed objects.
    EXPECT_EQ(strategy()->getTypeCount(), indices.size());

    std::set<std::string> seen;
    for (const RegisteredObject& object : oneObjectOfEachRegisteredClass()) {
        SCOPED_TRACE(object.typeName);
        const auto pinned = indices.find(object.typeName);
        // This has to stop the test, since pinned is dereferenced below and the end iterator
        // points to no row.
        ASSERT_NE(pinned, indices.end()) << "a registered class without a pinned index";
        const Bytes data = object.write();
        // Writing and reading are checked apart. If two classes swapped numbers in the strategy, a
        // round trip would still succeed, and this comparison is what would fail.
        EXPECT_EQ(typeIndexOf(data), pinned->second) << "written index";
        EXPECT_EQ(object.readTypeName(data), object.typeName) << "class read from the index";
        seen.insert(object.typeName);
    }
    // A set counts a class listed twice once. As each name was found in the table, equal sizes
    // mean that no row was left without an object.
    EXPECT_EQ(seen.size(), indices.size()) << "one object of every pinned class";
}

TEST(PolymorphicTypesTest, DiscApertureIsItsIndexAndRecord)
{
    const std::shared_ptr<const geometry::Aperture> aperture
        = std::make_shared<geometry::DiscAperture>(2.5, L"A");
    // The trailing byte count covers the body alone, without the version and without itself: 8
    // bytes for the Aperture part, 8 for the radius and 10 for the name give 26. The name is
    // stored as a count of characters, here 1, followed by two bytes for each character. The
    // double 2.5 is 0x4004000000000000, written lowest byte first.
    const Bytes expected = bytes({ 0x00, // isNull
        0x0B, 0, 0, 0, 0, 0, 0, 0, // type index 11
        0x01, 0, 0, 0, // version 1
        0x01, 0, 0, 0, 0, 0, 0, 0, // Aperture part
        0, 0, 0, 0, 0, 0, 0x04, 0x40, // radius 2.5
        0x01, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x00, // name "A"
        0x1A, 0, 0, 0 }); // byte count 26
    EXPECT_EQ(writePointer(aperture), expected);

    // The round trip goes through the base pointer, so the cast succeeds only if the index led
    // back to the derived class.
    const auto read = std::dynamic_pointer_cast<const geometry::DiscAperture>(roundTrip(aperture));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRadiusMM(), 2.5);
    EXPECT_EQ(read->getDiameterMM(), 5.0);
    EXPECT_EQ(read->getName(), L"A");
}

// A registered class is stored with its index even when the pointer is declared as the concrete
// class. The declared-type form is left to classes the strategy does not know.
TEST(PolymorphicTypesTest, ClassDeclaredAsItselfCarriesItsIndex)
{
    const std::shared_ptr<const geometry::RectangularAperture> rectangle
        = std::make_shared<geometry::RectangularAperture>(ov::SizeT<double> { 2, 1 }, L"");
    EXPECT_EQ(typeIndexOf(writePointer(rectangle)), 12u);
    // The pickup direction is a SingleDirection, pinned at 13, and is written here on its own
    // through the pointer that the geometry returns.
    EXPECT_EQ(typeIndexOf(writePointer(archivedSpotGeometry()->getPickup().get())), 13u)
        << "a sample source held by a geometry";
}

// Both results meet in one comparison, so a strategy kept and handed out again would make them
// equal. Callers therefore cannot rely on two calls giving the same object.
TEST(PolymorphicTypesTest, EveryCallBuildsANewStrategy)
{
    EXPECT_NE(
        PolymorphicTypesSerialization::getStrategy(), PolymorphicTypesSerialization::getStrategy());
}

TEST(PolymorphicTypesTest, IndicesPastTheTableAreUnknown)
{
    // 38 is the first number after the table, and 0xFFFFFFFFFFFFFFFE is the last one before
    // 0xFFFFFFFFFFFFFFFF, which is no index but marks the declared-type form. Together they check
    // both edges of the unknown range.
    for (const std::uint64_t index : { 38ull, 1000ull, 0xFFFFFFFFFFFFFFFEull }) {
        SCOPED_TRACE(index);
        // The data ends right after the index, so the error has to come from the index and not
        // from a damaged body. The message names the class asked for, as the number leads to no
        // name.
        const Bytes data = concat({ bytes({ 0 }), u64(index) });
        expectThrowWithMessage<unknown_type>(
            [&] { readPointer<std::shared_ptr<const Sample>>(data); },
            "'ov::measurement::Sample' cannot be deserialized.");
    }
    // Sample is abstract: its declared-type form is refused after the size.
    const Bytes declared = concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(184) });
    // The marker leaves the reader with nothing but the declared class to create, and an abstract
    // class cannot be created. The outcome is the same error as for an unknown index.
    expectThrowWithMessage<unknown_type>(
        [&] { readPointer<std::shared_ptr<const Sample>>(declared); },
        "'ov::measurement::Sample' cannot be deserialized.");
}

TEST(PolymorphicTypesTest, ObjectOfAnotherBaseIsReadThenRefused)
{
    // Index 4 is known to the strategy, so this is not an unknown_type case: the class is found
    // and then turns out not to derive from the requested base.
    const Bytes geometry
        = writePointer(std::shared_ptr<const Geometry>(archivedSpotGeometry().get()));
    expectThrowWithMessage<wrong_type>(
        [&] { readPointer<std::shared_ptr<const geometry::Aperture>>(geometry); },
        "Type mismatch: expected 'ov::measurement::geometry::Aperture', got "
        "'ov::measurement::BidirectionalSpotGeometry'.");
}

TEST(PolymorphicTypesTest, UnregisteredConcreteClassesUseTheDeclaredTypeForm)
{
    // With a strategy that knows no class, a rectangle declared as itself
    // still has a stored form.
    const auto rectangle = std::make_shared<const geometry::RectangularAperture>(
        ov::SizeT<double> { 2, 1 }, ov::PointT<double> { 0.5, -0.25 }, L"R");
    // The null strategy leaves the archiver without indices to write. The pointer is declared as
    // the concrete class, so the declared type is enough to describe the object.
    const Bytes data
        = archived(nullptr, [&](ov::serialization::Archiver& out) { out << rectangle; });
    // The first 17 bytes are the flag, the eight-byte marker in place of an index, and an
    // eight-byte size. The record of the object follows them and is checked by reading it back.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 17),
        concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(72) }));

    // The reader gets no strategy either, and the marker names no class, so the pointer read into
    // must be declared as the same concrete class that was written.
    ov::serialization::Unarchiver in = readerOf(nullptr, data);
    std::shared_ptr<const geometry::RectangularAperture> read;
    in >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRectangleMM(), rectangle->getRectangleMM());
    EXPECT_EQ(read->getName(), L"R");
}

} // namespace
} // namespace ov::measurement
