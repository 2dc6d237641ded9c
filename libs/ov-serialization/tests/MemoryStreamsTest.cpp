#include <ov/serialization/Exceptions.h>
#include <ov/serialization/MemoryStreams.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/mman.h>

namespace {

using namespace ov::serialization;

/// Bytes that differ from their neighbours and from a shifted copy.
std::vector<std::uint8_t> patternOf(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    return bytes;
}

TEST(MemoryStreams, LargeReadsDeliverEveryByteWhateverTheAlignment)
{
    // Reads from 4 MB on take another copy; each source and destination
    // offset within a line, with a length that leaves a partial last line.
    const std::size_t length = (std::size_t { 4 } << 20) + 77;
    const std::vector<std::uint8_t> source = patternOf(length + 64);
    std::vector<std::uint8_t> destination(length + 64);
    for (const std::size_t from : { 0u, 1u, 13u, 48u })
        for (const std::size_t to : { 0u, 5u, 16u, 63u }) {
            SCOPED_TRACE(::testing::Message() << "from " << from << " to " << to);
            const std::vector<std::uint8_t> guard(destination.size(), 0xA5);
            destination = guard;
            Unarchiver::Source read = readingFrom(source);
            std::vector<std::uint8_t> skipped(from + 1);
            read(skipped.data(), from);
            read(destination.data() + to, length);
            EXPECT_TRUE(std::equal(
                source.begin() + from, source.begin() + from + length, destination.begin() + to));
            // Nothing written before or after the destination range.
            EXPECT_TRUE(std::equal(destination.begin(), destination.begin() + to, guard.begin()));
            EXPECT_TRUE(std::equal(
                destination.begin() + to + length, destination.end(), guard.begin() + to + length));
        }
}

TEST(MemoryStreams, LargeReadsIntoMemoryPartlyNeverTouchedDeliverEveryByte)
{
    // Pages already in use and pages never touched take different copies;
    // one read across both, starting and ending inside a 2 MB stretch.
    const std::size_t mapped = std::size_t { 12 } << 20;
    void* block
        = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* destination = static_cast<std::uint8_t*>(block);
    std::memset(destination, 0xA5, std::size_t { 3 } << 20);
    const std::size_t at = 12345;
    const std::size_t length = (std::size_t { 7 } << 20) + 999;
    const std::vector<std::uint8_t> source = patternOf(length);
    Unarchiver::Source read = readingFrom(source);
    read(destination + at, length);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), destination + at));
    EXPECT_TRUE(
        std::all_of(destination, destination + at, [](std::uint8_t b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(
        destination + at + length, destination + mapped, [](std::uint8_t b) { return b == 0; }));
    ::munmap(block, mapped);
}

TEST(MemoryStreams, AReadPastTheEndDeliversNothing)
{
    const std::size_t length = (std::size_t { 4 } << 20) + 3;
    const std::vector<std::uint8_t> source = patternOf(length);
    std::vector<std::uint8_t> destination(length + 1, 0);
    Unarchiver::Source read = readingFrom(source);
    EXPECT_THROW(read(destination.data(), length + 1), std::underflow_error);
    EXPECT_EQ(destination, std::vector<std::uint8_t>(length + 1, 0));
    read(destination.data(), length);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin()));
}

} // namespace
