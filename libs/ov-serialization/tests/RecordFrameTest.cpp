/*
 * Checks the frame around a record: a 32-bit version, the body, then a 32-bit count of the body's
 * bytes. Expected bytes are put together by hand and compared with what an Archiver writes, so a
 * mistake shared by writer and reader still shows. The reading tests hand such bytes to an
 * Unarchiver, whose readRecord passes the stored version to a body callback and refuses versions
 * above its maximum and bodies whose length differs from the count.
 */
#include "StreamTestSupport.h"

#include <cstdint>
#include <string>

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;

// No 4-byte group of these doubles is zero, so a misplaced read of a byte
// count never matches by chance.
constexpr double firstValue = 1.1;
constexpr double secondValue = 2.2;

Bytes recordOfTwoDoubles(std::int32_t version)
{
    return archived([&](Archiver& out) {
        out.writeRecord(version, [&] { out << firstValue << secondValue; });
    });
}

TEST(RecordFrameTest, RecordIsVersionBodyAndBodyByteCount)
{
    EXPECT_EQ(
        recordOfTwoDoubles(1), concat({ u32(1), f64(firstValue), f64(secondValue), u32(16) }));
    EXPECT_EQ(archived([](Archiver& out) { out.writeRecord(1, [] {}); }),
        bytes({ 1, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST(RecordFrameTest, NestedRecordsCountTheirInnerFrames)
{
    const Bytes data = archived([](Archiver& out) {
        out.writeRecord(2, [&] {
            out << true;
            out.writeRecord(0, [&] { out << std::int32_t { 7 }; });
        });
    });
    const Bytes inner = concat({ u32(0), u32(7), u32(4) });
    // The outer count covers the flag byte and the whole inner frame: 1 + (4 version + 4 body + 4
    // count) = 13.
    EXPECT_EQ(data, concat({ u32(2), bytes({ 1 }), inner, u32(1 + 12) }));

    Unarchiver in = readerOf(data);
    std::int32_t innerValue = 0;
    in.readRecord(2, [&](std::int32_t version) {
        EXPECT_EQ(version, 2);
        bool flag = false;
        in >> flag;
        in.readRecord(0, [&](std::int32_t) { in >> innerValue; });
    });
    EXPECT_EQ(innerValue, 7);
    EXPECT_EQ(in.getBytesRead(), data.size());
}

TEST(RecordFrameTest, ByteCountIsTakenModulo32Bits)
{
    // A sink that keeps only the frame fields: the body is never touched.
    Bytes kept;
    Archiver out(nullptr, [&kept](const void* data, std::size_t byteCount) {
        if (byteCount <= 8) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            kept.insert(kept.end(), bytes, bytes + byteCount);
        }
    });
    const std::uint8_t anything = 0;
    // The count of 2^32 + 5 body bytes is stored as 5. The pointer covers a single byte, so a sink
    // that copied this body would read out of bounds.
    out.writeRecord(1, [&] { out.writeBytes(&anything, (std::size_t { 1 } << 32) + 5); });
    EXPECT_EQ(kept, concat({ u32(1), u32(5) }));
}

TEST(RecordFrameTest, ReaderAcceptsVersionsUpToItsMaximum)
{
    // -1 shows that a version below 0 is accepted too.
    for (const std::int32_t written : { -1, 0, 2 }) {
        const Bytes data = recordOfTwoDoubles(written);
        Unarchiver in = readerOf(data);
        // 99 is none of the written versions, so a callback that is not run fails the test.
        std::int32_t seen = 99;
        in.readRecord(2, [&](std::int32_t version) {
            seen = version;
            double a = 0, b = 0;
            in >> a >> b;
        });
        EXPECT_EQ(seen, written);
    }
}

TEST(RecordFrameTest, NewerVersionIsRefused)
{
    const Bytes data = recordOfTwoDoubles(3);
    Unarchiver in = readerOf(data);
    bool bodyRead = false;
    expectArchiveError<wrong_version>(
        [&] { in.readRecord(2, [&](std::int32_t) { bodyRead = true; }); }, "Unknown version.");
    EXPECT_FALSE(bodyRead);
}

TEST(RecordFrameTest, BodyReadOtherwiseThanWrittenIsRefusedAtTheRecordEnd)
{
    // The record is followed by more data, so a reader that overruns the
    // body still finds bytes to read.
    const Bytes data = concat({ recordOfTwoDoubles(1), u64(0) });
    struct Case {
        const char* what;
        int doublesRead;
    };
    // The stored count is 16. After one double the reader takes half of 2.2 for the count, and
    // after none half of 1.1. Three doubles swallow the real count and 4 trailing bytes, so the
    // count read is 0 instead of 24.
    for (const Case& c :
        { Case { "fewer bytes", 1 }, Case { "more bytes", 3 }, Case { "no bytes", 0 } }) {
        SCOPED_TRACE(c.what);
        Unarchiver in = readerOf(data);
        expectArchiveError<wrong_version>(
            [&] {
                in.readRecord(1, [&](std::int32_t) {
                    for (int i = 0; i < c.doublesRead; ++i) {
                        double value = 0;
                        in >> value;
                    }
                });
            },
            "Serialization failed; errornous version handling?");
    }
}

} // namespace
