/*
 * Pins the byte layout of the stored preview geometry and the way damaged records are refused. A
 * test writes from one device into a byte vector and reads it into another; both hold the same
 * geometry objects, so a stored position means the same to each and results can be compared by
 * address. A record opens with an eight-byte variant index: 0 is followed by a name and a
 * position, 1 by a geometry that may be empty.
 */
#include "archive/DeviceDescriptionArchiveAccess.h"
#include "families/FamilyTestSupport.h"

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/MemoryStreams.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ov::measurement {
namespace {

using ByteVector = std::vector<std::uint8_t>;

using ov::measurement::testing::TestFixedDevice;

/// Two geometries named "45as45" that are not the same geometry (their
/// apertures differ), as a multi-angle instrument might list them.
class PreviewGeometryRecordTest : public ::testing::Test {
protected:
    // The radii differ but the name does not, so a name alone cannot pick one of the two and the
    // stored position has to decide.
    PreviewGeometryRecordTest()
    {
        for (const double radiusMM : { 3.0, 6.0 })
            geometries.emplace_back(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45, 45,
                0, ov::make_not_null_shared<geometry::DiscAperture>(radiusMM, L""), L"45as45",
                StandardIllumination(StandardIllumination::M0_Incandescent)));
        writer.setGeometries(geometries);
        reader.setGeometries(geometries);
    }

    ByteVector write(const DeviceDescription& device)
    {
        // Each call uses a new archiver over a new vector, so the result holds this one record and
        // nothing else.
        ByteVector bytes;
        ov::serialization::Archiver out(nullptr, ov::serialization::appendingTo(bytes));
        DeviceDescriptionArchiveAccess::writePreviewGeometry(out, device);
        return bytes;
    }

    void read(const ByteVector& bytes, DeviceDescription& device)
    {
        ov::serialization::Unarchiver in(nullptr, ov::serialization::readingFrom(bytes));
        DeviceDescriptionArchiveAccess::readPreviewGeometry(in, device);
    }

    // Builds the expected record by hand, low byte first: 8 bytes of index, 8 of name length, 12
    // of name and 8 of position, 36 in all. The length counts characters, so it is 6 although each
    // character takes two bytes.
    static ByteVector reference(std::uint64_t position)
    {
        ByteVector bytes(8, 0x00); // variant index 0
        bytes.insert(bytes.end(), { 6, 0, 0, 0, 0, 0, 0, 0 });
        for (const char c : std::string("45as45"))
            bytes.insert(bytes.end(), { static_cast<std::uint8_t>(c), 0 });
        // Shifts out one byte per turn, lowest first, so position 5 becomes 5 followed by seven
        // zeros.
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(position >> (8 * i)));
        return bytes;
    }

    FixedGeometryDeviceDescription::GeometryList geometries;
    TestFixedDevice writer;
    TestFixedDevice reader;
};

TEST_F(PreviewGeometryRecordTest, ListedPreviewIsStoredByNameAndPosition)
{
    writer.setPreviewGeometry(geometries[1]);
    const ByteVector bytes = write(writer);
    EXPECT_EQ(bytes, reference(1));

    read(bytes, reader);
    EXPECT_EQ(reader.getPreviewGeometry(), geometries[1].get());
}

TEST_F(PreviewGeometryRecordTest, PositionPastTheNamedGeometriesIsRefused)
{
    // Set beforehand so that the last check can show that a failed read leaves the earlier preview
    // in place.
    reader.setPreviewGeometry(geometries[0]);
    try {
        read(reference(5), reader);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
        // The error is caught by its standard type, then cast across to ArchiveError, so callers
        // can catch it as either.
        EXPECT_NE(dynamic_cast<const ov::serialization::ArchiveError*>(&e), nullptr);
    }
    EXPECT_EQ(reader.getPreviewGeometry(), geometries[0].get());
}

TEST_F(PreviewGeometryRecordTest, NoPreviewIsStoredAsAnEmptyGeometry)
{
    const ByteVector bytes = write(writer);
    // Eight bytes of index 1, then a single 1 that marks the geometry as empty.
    EXPECT_EQ(bytes, (ByteVector { 1, 0, 0, 0, 0, 0, 0, 0, 1 }));

    // The reader starts with a preview, so a null result proves that reading an empty record
    // clears it.
    reader.setPreviewGeometry(geometries[0]);
    read(bytes, reader);
    EXPECT_EQ(reader.getPreviewGeometry(), nullptr);
}

TEST_F(PreviewGeometryRecordTest, UnknownAlternativeIsRefused)
{
    try {
        read(ByteVector { 2, 0, 0, 0, 0, 0, 0, 0 }, reader);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(dynamic_cast<const ov::serialization::ArchiveError*>(&e), nullptr);
        // rfind with start position 0 tests for a prefix; the rest of the type name in the message
        // is left open.
        EXPECT_EQ(
            std::string(e.what()).rfind("Unexpected data type index 2 for 'std::variant<", 0), 0u)
            << e.what();
    }
}

TEST_F(PreviewGeometryRecordTest, TruncatedRecordFailsInTheStream)
{
    writer.setPreviewGeometry(geometries[1]);
    const ByteVector bytes = write(writer);
    // The position is the last field, so dropping 3 of the 36 bytes leaves it only five of its
    // eight.
    EXPECT_THROW(read(ByteVector(bytes.begin(), bytes.end() - 3), reader),
        ov::serialization::ArchiveErrorOf<std::underflow_error>);
}

TEST_F(PreviewGeometryRecordTest, PreviewOutsideTheListNeedsTheGeometryRecords)
{
    // Without a strategy that knows the geometry classes, a preview that is
    // not one of the description's own geometries has no stored form.
    writer.setPreviewGeometry(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(45, 15, 0,
        ov::make_not_null_shared<geometry::DiscAperture>(3.0, L""), L"",
        StandardIllumination(StandardIllumination::M0_Incandescent))
                                  .get());
    EXPECT_THROW(write(writer), ov::serialization::unknown_type);
    // The byte after the index is 0 here, so a geometry is announced and the reader has to know
    // its class.
    EXPECT_THROW(read(ByteVector { 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 }, reader),
        ov::serialization::unknown_type);
}

} // namespace
} // namespace ov::measurement
