/*
 * Checks how a reader's byte limit and read count move, and that sizes taken from corrupt data
 * fail before they lead to huge allocations. Most tests build a reader over a small source, read
 * through the public operators and then compare getByteLimit, getBytesRead and the error text. The
 * limit in a message is what was left at the failing read, not the limit at the start, so the
 * expected numbers depend on what was consumed before it. Further tests cover payloads longer than
 * one chunk and the type index read by a strategy.
 */
#include "StreamTestSupport.h"

#include <ov/serialization/ArchivingStrategy.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::serialization {
struct ArchivingStrategyTestAccess {
    static std::uint64_t readTypeIndex(const ArchivingStrategy& strategy, Unarchiver& in)
    {
        return strategy.readTypeIndex(in);
    }
};
} // namespace ov::serialization

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;

std::string limitMessage(std::uint64_t limit, std::uint64_t count)
{
    return "Byte stream is limited to " + std::to_string(limit) + " bytes; trying to read "
        + std::to_string(count) + " bytes.";
}

/// A source that records how many bytes were requested of it.
struct CountingSource {
    // Stays at its last value when the reader refuses a read itself, which tells a refusal by the
    // limit from a failure of the source.
    std::uint64_t requested = 0;
    Unarchiver::Source source()
    {
        // The callable holds a pointer to this object, so the object must outlive each read made
        // through it.
        return [this](void* destination, std::size_t byteCount) {
            requested += byteCount;
            std::fill_n(static_cast<std::uint8_t*>(destination), byteCount, 0);
        };
    }
};

TEST(ByteLimitTest, ReadingExactlyTheLimitLeavesZeroAndThenRefuses)
{
    CountingSource counting;
    Unarchiver in(nullptr, counting.source(), 8);
    std::uint64_t value = 0;
    in >> value;
    // A limit that is used up is 0, which differs from noByteLimit (-1), so the reader stays
    // limited instead of becoming unlimited.
    EXPECT_EQ(in.getByteLimit(), 0);

    // A read of 0 bytes never fails the check.
    EXPECT_NO_THROW(in.readBytes(nullptr, 0));

    bool flag = false;
    expectArchiveError<std::underflow_error>([&] { in >> flag; }, limitMessage(0, 1));
    EXPECT_EQ(counting.requested, 8u) << "no byte is requested beyond the limit";
    EXPECT_EQ(in.getBytesRead(), 8u);
    EXPECT_EQ(in.getByteLimit(), 0);
}

TEST(ByteLimitTest, CheckReadLimitChangesNothing)
{
    // The temporary source object is gone after this statement. That does no harm here because
    // checkReadLimit compares numbers and does not call the source.
    Unarchiver in(nullptr, CountingSource().source(), 10);
    EXPECT_NO_THROW(in.checkReadLimit(10));
    expectArchiveError<std::underflow_error>([&] { in.checkReadLimit(11); }, limitMessage(10, 11));
    EXPECT_EQ(in.getByteLimit(), 10);
    EXPECT_EQ(in.getBytesRead(), 0u);
}

TEST(ByteLimitTest, UnlimitedReaderCountsEveryRead)
{
    CountingSource counting;
    Unarchiver in(nullptr, counting.source());
    EXPECT_FALSE(in.hasByteLimit());
    std::vector<std::uint8_t> buffer(100);
    // The sizes add up to 0 + 1 + 7 + 100 = 108, and the empty read adds nothing.
    for (const std::size_t n : { 0, 1, 7, 100 })
        in.readBytes(buffer.data(), n);
    EXPECT_EQ(in.getBytesRead(), 108u);
    EXPECT_EQ(counting.requested, 108u);
    EXPECT_EQ(in.getByteLimit(), Unarchiver::noByteLimit);
    EXPECT_NO_THROW(in.checkReadLimit(std::numeric_limits<std::size_t>::max()));
}

TEST(ByteLimitTest, SourceFailureKeepsTheLoweredLimitButNotTheCount)
{
    Unarchiver in(
        nullptr, [](void*, std::size_t) { throw std::runtime_error("disk gone"); }, 10);
    std::uint32_t value = 0;
    EXPECT_THROW(in >> value, std::runtime_error);
    // The 4 bytes were taken off before the source threw, 10 - 4 = 6, while the count is raised
    // after a successful read and so stays 0.
    EXPECT_EQ(in.getByteLimit(), 6);
    EXPECT_EQ(in.getBytesRead(), 0u);
}

TEST(ByteLimitTest, MissingCallablesFailAsBadFunctionCalls)
{
    // An empty std::function throws std::bad_function_call when it is called, so construction
    // succeeds and the first read or write fails.
    Unarchiver in(nullptr, Unarchiver::Source {});
    double value = 0;
    EXPECT_THROW(in >> value, std::bad_function_call);
    Archiver out(nullptr, Archiver::Sink {});
    EXPECT_THROW(out << value, std::bad_function_call);
    EXPECT_EQ(out.getBytesWritten(), 0u);
}

TEST(ByteLimitTest, NegativeLimitsOtherThanNoneAreRefused)
{
    EXPECT_THROW(Unarchiver(nullptr, CountingSource().source(), -2), std::invalid_argument);
}

TEST(ByteLimitTest, CorruptSizesAreCheckedBeforeAllocating)
{
    // One corrupt input with the read that meets it and the full text expected from the limit
    // check.
    struct Case {
        const char* what;
        Bytes data;
        std::function<void(Unarchiver&)> read;
        std::string message;
    };
    const auto readString = [](Unarchiver& in) {
        std::wstring text;
        in >> text;
    };
    const auto readFloats = [](Unarchiver& in) {
        std::vector<float> buffer;
        // The expected count of 2^60 differs from the stored 2^62, so a comparison of counts made
        // before the limit check would give another message.
        in.readRawBuffer(buffer, std::uint64_t { 1 } << 60);
    };
    // The limits follow from the data. The first string has 16 bytes, of which the length takes 8,
    // leaving 8; 2^40 units of 2 bytes ask for 2^41. Where count times element size does not fit
    // in 64 bits, as with 2^62 floats of 4 bytes, the request is reported as the largest 64-bit
    // value instead of a wrapped small one that could pass.
    const Case cases[] = {
        { "string length", concat({ u64(std::uint64_t { 1 } << 40), u64(0) }), readString,
            limitMessage(8, std::uint64_t { 1 } << 41) },
        { "string byte count beyond 64 bits", concat({ u64(~0ull), u64(0) }), readString,
            limitMessage(8, ~0ull) },
        // The limit is checked before the count is compared with the
        // expected one, so a corrupt count reports the limit.
        { "raw buffer count", concat({ bytes({ 1 }), u64(std::uint64_t { 1 } << 62), u32(0) }),
            readFloats, limitMessage(4, ~0ull) },
        { "raw buffer count within 64 bits",
            concat({ bytes({ 1 }), u64(std::uint64_t { 1 } << 40) }),
            [](Unarchiver& in) {
                std::vector<float> buffer;
                in.readRawBuffer(buffer, std::uint64_t { 1 } << 40);
            },
            limitMessage(0, std::uint64_t { 1 } << 42) },
        // Vectors reserve nothing: the reads stop at the limit.
        { "vector count", concat({ u64(~0ull), u32(1), u32(2) }),
            [](Unarchiver& in) {
                // Two of the claimed elements are present and are read; the third needs 4 bytes
                // with 0 left.
                std::vector<std::uint32_t> values;
                in >> values;
            },
            limitMessage(0, 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader refers to c.data, which lives in the table and so outlasts it.
        Unarchiver in = readerOf(c.data);
        expectArchiveError<std::underflow_error>([&] { c.read(in); }, c.message);
    }
}

TEST(ByteLimitTest, UnlimitedReaderAllocatesOnlyAsDataArrives)
{
    // Terabyte sizes with a few bytes behind them: the reads must fail at the
    // source's end, not by trying to allocate what the size claims.
    const std::uint64_t huge = std::uint64_t { 1 } << 40;
    const std::vector<std::pair<Bytes, std::function<void(Unarchiver&)>>> cases = {
        { concat({ u64(huge), u64(0) }),
            [](Unarchiver& in) {
                // Only 8 bytes follow the claimed 2^40 units, so the source runs dry early in the
                // text.
                std::wstring text;
                in >> text;
            } },
        { concat({ bytes({ 1 }), u64(huge), u64(0) }),
            [huge](Unarchiver& in) {
                std::vector<double> buffer;
                in.readRawBuffer(buffer, huge);
            } },
    };
    for (const auto& [data, read] : cases) {
        Unarchiver in = readerOf(data, Unarchiver::noByteLimit);
        expectArchiveError<std::underflow_error>([&] { read(in); });
    }
}

TEST(ByteLimitTest, LargePayloadsSurviveChunkedReading)
{
    // The floats fill two chunks and 3 more elements, so the read must join two full pieces and a
    // partial one.
    std::vector<float> values(Unarchiver::unlimitedChunkBytes / 4 * 2 + 3);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    // Half as many 2-byte units as a chunk has bytes fill one chunk; the extra characters push the
    // text into a second one.
    std::wstring text(Unarchiver::unlimitedChunkBytes / 2 + 5, L'x');
    // Becomes a surrogate pair, so the stored unit count is one more than text.size() and the
    // decoding after the chunks are joined is covered too.
    text.back() = L'\U0001F600';

    const Bytes data = archived([&](Archiver& out) {
        out.writeRawBuffer(values.data(), values.size());
        out << text;
    });
    // The same bytes are read without a limit and with one that fits exactly, and both must give
    // the same values and count.
    for (const std::int64_t limit : { Unarchiver::noByteLimit, std::int64_t(data.size()) }) {
        Unarchiver in = readerOf(data, limit);
        std::vector<float> readValues;
        std::wstring readText;
        ASSERT_TRUE(in.readRawBuffer(readValues, values.size()));
        in >> readText;
        EXPECT_TRUE(readValues == values);
        EXPECT_TRUE(readText == text);
        EXPECT_EQ(in.getBytesRead(), data.size());
    }
}

// Handles no class at all; it exists so that readTypeIndex can be called on a strategy.
struct BareStrategy : ArchivingStrategy {
    bool tryArchive(Archiver&, const ArchivingRequest&, std::size_t) const override
    {
        return false;
    }
    bool tryUnarchive(Unarchiver&, UnarchivingRequest&, std::size_t) const override
    {
        return false;
    }
    std::size_t getTypeCount() const override { return 0; }
};

TEST(ByteLimitTest, TypeIndexIsReadWithinTheLimit)
{
    const BareStrategy strategy;
    // Nine bytes: the index takes 8, so the second attempt has 1 left and is refused. The value 37
    // comes back although the strategy has no types, so the range is not checked at this step.
    const Bytes data = concat({ u64(37), bytes({ 0xFF }) });
    Unarchiver in = readerOf(data);
    EXPECT_EQ(ArchivingStrategyTestAccess::readTypeIndex(strategy, in), 37u);
    expectArchiveError<std::underflow_error>(
        [&] { ArchivingStrategyTestAccess::readTypeIndex(strategy, in); }, limitMessage(1, 8));
}

} // namespace
