/*
 * Checks which exception types and texts come out of failed reads. Each table row holds a label,
 * an action to run, a test for the standard type, whether the error belongs to the ArchiveError
 * family and, for members of it, the exact text. The reading helpers turn bytes plus a read
 * function into such an action, which builds a fresh reader when it runs.
 */
#include "ErrorFamilyTestSupport.h"
#include "StreamTestSupport.h"

#include <ov/serialization/Exceptions.h>
#include <ov/serialization/NotNullPointers.h>
#include <ov/serialization/PolymorphicPointers.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;
using ov::testing::isA;

/// Reads with `read` from a reader over `data` limited to `byteLimit`.
std::function<void()> reading(
    Bytes data, std::int64_t byteLimit, std::function<void(Unarchiver&)> read)
{
    // The closure owns the bytes, because the rows are built first and run later, when the
    // temporaries they were made from are gone.
    return [data = std::move(data), byteLimit, read = std::move(read)] {
        Unarchiver in = readerOf(data, byteLimit);
        read(in);
    };
}

/// Reads with `read` from a reader limited to exactly `data`.
std::function<void()> reading(Bytes data, std::function<void(Unarchiver&)> read)
{
    // The size is taken in its own statement: inside the call below, data could be moved from
    // before size() is evaluated.
    const auto limit = static_cast<std::int64_t>(data.size());
    return reading(std::move(data), limit, std::move(read));
}

void readU64(Unarchiver& in)
{
    std::uint64_t value = 0;
    in >> value;
}

void readEmptyRecord(Unarchiver& in)
{
    // The callback reads nothing, so the byte count stored after the version must be 0. The rows
    // below break first the version (2 instead of 1), then the count (4 instead of 0).
    in.readRecord(1, [](std::int32_t) {});
}

/// Every error a reader raises for bad bytes is caught as the standard type
/// its interface documents, as an ArchiveError and as an ov::Error, with one
/// and the same text; a mistake of the calling code is none of the family.
TEST(ArchiveErrorTest, EachArchiveErrorIsAlsoItsStandardType)
{
    using Variant = std::variant<std::int32_t, double>;
    ov::testing::expectFamilyMembership<ArchiveError>({
        // Without a limit the source itself runs dry.
        { "data ends early", reading(bytes({ 1, 2 }), Unarchiver::noByteLimit, readU64),
            isA<std::underflow_error>, true,
            "Unexpected end of the byte stream: 8 bytes requested, 2 left." },
        { "byte limit", reading(bytes({ 1, 2 }), readU64), isA<std::underflow_error>, true,
            "Byte stream is limited to 2 bytes; trying to read 8 bytes." },
        { "variant index",
            reading(u64(2),
                [](Unarchiver& in) {
                    // Two alternatives have the indices 0 and 1, so 2 is the first one out of
                    // range.
                    Variant value;
                    in >> value;
                }),
            isA<std::invalid_argument>, true,
            "Unexpected data type index 2 for '" + ov::typeName<Variant>() + "'" },
        { "raw buffer size",
            reading(concat({ bytes({ 1 }), u64(1), u32(0) }),
                [](Unarchiver& in) {
                    // One float is stored and 4 bytes are left for it, so the limit check passes
                    // and the mismatch with the expected 2 is what gets reported.
                    std::vector<float> buffer;
                    in.readRawBuffer(buffer, 2);
                }),
            isA<std::invalid_argument>, true,
            "Unexpected data size 1 for raw buffer of float'. Expected 2." },
        { "null for a not-null pointer",
            reading(bytes({ 1 }),
                [](Unarchiver& in) {
                    // A not_null pointer cannot start empty, so it is given a value before the
                    // read.
                    ov::not_null<std::shared_ptr<const int>> pointer(
                        std::make_shared<const int>(1));
                    in >> pointer;
                }),
            isA<std::invalid_argument>, true,
            "Stream contained nullptr for not_null pointer type" },
        { "record version", reading(concat({ u32(2), u32(0) }), readEmptyRecord),
            isA<std::runtime_error>, true, "Unknown version." },
        { "record byte count", reading(concat({ u32(1), u32(4) }), readEmptyRecord),
            isA<std::runtime_error>, true, "Serialization failed; errornous version handling?" },
        { "unknown type index",
            reading(concat({ bytes({ 0 }), u64(5) }),
                [](Unarchiver& in) {
                    // The reader has no strategy, so no class is known for index 5.
                    std::shared_ptr<int> pointer;
                    in >> pointer;
                }),
            isA<std::runtime_error>, true, "'int' cannot be deserialized." },
        { "oversized count", [] { throw ArchiveSizeOverflow("Vector dimensions 9 x 9."); },
            isA<std::bad_alloc>, true, "Vector dimensions 9 x 9." },
        { "negative byte limit", [] { Unarchiver(nullptr, readingFrom({}), -2); },
            isA<std::invalid_argument>, false },
    });
}

} // namespace
