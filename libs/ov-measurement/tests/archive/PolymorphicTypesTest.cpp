#include "archive/ArchiveFixtures.h"

#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/serialization/Exceptions.h>

#include <cstdint>
#include <memory>

namespace ov::measurement {
namespace {

using namespace archive::testing;
using ov::serialization::unknown_type;
using ov::serialization::wrong_type;

/// The type index after the isNull flag.
std::uint64_t typeIndexOf(const Bytes& data)
{
    EXPECT_GE(data.size(), 9u);
    EXPECT_EQ(data[0], 0) << "an object follows";
    std::uint64_t index = 0;
    for (int i = 8; i >= 1; --i)
        index = (index << 8) | data[static_cast<std::size_t>(i)];
    return index;
}

TEST(PolymorphicTypesTest, DiscApertureIsItsIndexAndRecord)
{
    const std::shared_ptr<const geometry::Aperture> aperture
        = std::make_shared<geometry::DiscAperture>(2.5, L"A");
    const Bytes expected = bytes({ 0x00, // isNull
        0x0B, 0, 0, 0, 0, 0, 0, 0, // type index 11
        0x01, 0, 0, 0, // version 1
        0x01, 0, 0, 0, 0, 0, 0, 0, // Aperture part
        0, 0, 0, 0, 0, 0, 0x04, 0x40, // radius 2.5
        0x01, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x00, // name "A"
        0x1A, 0, 0, 0 }); // byte count 26
    EXPECT_EQ(writePointer(aperture), expected);

    const auto read = std::dynamic_pointer_cast<const geometry::DiscAperture>(roundTrip(aperture));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRadiusMM(), 2.5);
    EXPECT_EQ(read->getDiameterMM(), 5.0);
    EXPECT_EQ(read->getName(), L"A");
}

TEST(PolymorphicTypesTest, ClassesCarryTheirGlobalIndex)
{
    const auto spot = spotGeometry();
    const auto device = std::make_shared<SingleAngleDeviceDescription>(L"Maker", L"Model", L"1");
    const auto sample = ReflectanceSample::fromReflectanceFactor(
        spectrumOf({ 400, 500 }, { 0.5f, 0.25f }), SpotGeometryPtr(spot));
    const std::shared_ptr<const AnyMeasurement> measurement
        = std::make_shared<Measurement>(DeviceDescriptionPtr(device), L"id", L"name");
    const std::shared_ptr<const geometry::RectangularAperture> rectangle
        = std::make_shared<geometry::RectangularAperture>(ov::SizeT<double> { 2, 1 }, L"");

    EXPECT_EQ(typeIndexOf(writePointer(std::shared_ptr<const Sample>(sample.get()))), 1u);
    EXPECT_EQ(typeIndexOf(writePointer(std::shared_ptr<const Geometry>(spot.get()))), 4u);
    EXPECT_EQ(typeIndexOf(writePointer(std::shared_ptr<const geometry::Aperture>(rectangle))), 12u);
    EXPECT_EQ(typeIndexOf(writePointer(rectangle)), 12u) << "declared as the class itself";
    EXPECT_EQ(typeIndexOf(writePointer(spot->getPickup().get())), 13u);
    EXPECT_EQ(typeIndexOf(writePointer(std::shared_ptr<const DeviceDescription>(device))), 16u);
    EXPECT_EQ(typeIndexOf(writePointer(measurement)), 37u);
    EXPECT_EQ(strategy()->getTypeCount(), 37u);
}

TEST(PolymorphicTypesTest, EveryCallBuildsANewStrategy)
{
    EXPECT_NE(
        PolymorphicTypesSerialization::getStrategy(), PolymorphicTypesSerialization::getStrategy());
}

TEST(PolymorphicTypesTest, IndicesPastTheTableAreUnknown)
{
    for (const std::uint64_t index : { 38ull, 1000ull, 0xFFFFFFFFFFFFFFFEull }) {
        SCOPED_TRACE(index);
        const Bytes data = concat({ bytes({ 0 }), u64(index) });
        expectThrowWithMessage<unknown_type>(
            [&] { readPointer<std::shared_ptr<const Sample>>(data); },
            "'ov::measurement::Sample' cannot be deserialized.");
    }
    // Sample is abstract: its declared-type form is refused after the size.
    const Bytes declared = concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(184) });
    expectThrowWithMessage<unknown_type>(
        [&] { readPointer<std::shared_ptr<const Sample>>(declared); },
        "'ov::measurement::Sample' cannot be deserialized.");
}

TEST(PolymorphicTypesTest, ObjectOfAnotherBaseIsReadThenRefused)
{
    const Bytes geometry = writePointer(std::shared_ptr<const Geometry>(spotGeometry().get()));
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
    const Bytes data
        = archived(nullptr, [&](ov::serialization::Archiver& out) { out << rectangle; });
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 17),
        concat({ bytes({ 0 }), u64(0xFFFFFFFFFFFFFFFF), u64(72) }));

    ov::serialization::Unarchiver in = readerOf(nullptr, data);
    std::shared_ptr<const geometry::RectangularAperture> read;
    in >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRectangleMM(), rectangle->getRectangleMM());
    EXPECT_EQ(read->getName(), L"R");
}

} // namespace
} // namespace ov::measurement
