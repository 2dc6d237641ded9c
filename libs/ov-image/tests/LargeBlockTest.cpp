/*
 * Checks the large-block allocator directly, through the owning array built on it, and through
 * image storage that should use it. The size cases sit around the threshold where the alignment
 * changes, then at sizes no machine can serve. On Linux the kernel's own tables are parsed to see
 * whether image memory carries huge-page advice, and that test is skipped where the feature is
 * off. The last test compares pixel addresses to tell a copy from a move.
 */
#include <ov/image/Image.h>
#include <ov/image/LargeBlock.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <utility>

namespace {

using ov::largeBlockAlignment;
using ov::largeBlockThreshold;

bool isAligned(const void* block, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

/// Every byte of the block is writable and keeps its value: an overrun of
/// the rounding would show under AddressSanitizer.
void fillAndCheck(std::uint8_t* block, std::size_t bytes)
{
    // The cast keeps the value modulo 256, so index 37 stores 259 - 256 = 3.
    for (std::size_t i = 0; i < bytes; ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    // Reading back in strides keeps large blocks quick. As 4093 is 3 less than 4096, successive
    // samples drift through the page offsets instead of hitting the same one.
    for (std::size_t i = 0; i < bytes; i += 4093)
        ASSERT_EQ(block[i], static_cast<std::uint8_t>(i * 7)) << i;
    // The stride can step over the last byte, so it gets its own check; `bytes` must not be 0
    // here, or the index would wrap.
    ASSERT_EQ(block[bytes - 1], static_cast<std::uint8_t>((bytes - 1) * 7));
}

TEST(LargeBlock, ZeroBytesGiveNoBlockAndNullIsReleasedQuietly)
{
    EXPECT_EQ(ov::allocateLargeBlock(0), nullptr);
    ov::releaseLargeBlock(nullptr);
    EXPECT_EQ(ov::makeLargeArrayForOverwrite<float>(0), nullptr);
}

TEST(LargeBlock, AlignmentFollowsTheSizeAndEveryByteIsUsable)
{
    struct Case {
        std::size_t bytes;
        std::size_t alignment;
    };
    const Case cases[] = {
        { 1, alignof(std::max_align_t) },
        { largeBlockThreshold - 1, alignof(std::max_align_t) },
        { largeBlockThreshold, largeBlockAlignment },
        { largeBlockThreshold + 1, largeBlockAlignment }, // rounded up to two units
        { 3 * largeBlockAlignment + 12345, largeBlockAlignment },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes));
        const ov::LargeArray<std::uint8_t> block
            = ov::makeLargeArrayForOverwrite<std::uint8_t>(c.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(isAligned(block.get(), c.alignment));
        // A failed ASSERT inside the helper only leaves the helper, so the remaining sizes still
        // run; the trace above says which size failed.
        fillAndCheck(block.get(), c.bytes);
    }
}

TEST(LargeBlock, SizesBeyondMemoryThrowBadAlloc)
{
    EXPECT_THROW(ov::allocateLargeBlock(static_cast<std::size_t>(-1)), std::bad_alloc);
    // Less than one alignment unit below the maximum, so a rounding up that wrapped would turn
    // this into a tiny request that succeeds.
    EXPECT_THROW(ov::allocateLargeBlock(static_cast<std::size_t>(-1) - largeBlockAlignment / 2),
        std::bad_alloc);
    // With a 64-bit size, 2^62 - 1 doubles need 2^65 - 8 bytes, which does not fit the type.
    EXPECT_THROW(
        ov::makeLargeArrayForOverwrite<double>(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}

TEST(LargeBlock, OwnershipMovesWithTheArray)
{
    constexpr std::size_t count = largeBlockThreshold / sizeof(float) + 1;
    ov::LargeArray<float> first = ov::makeLargeArrayForOverwrite<float>(count);
    float* const storage = first.get();
    storage[count - 1] = 2.5f;
    ov::LargeArray<float> second = std::move(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second.get(), storage);
    EXPECT_EQ(second[count - 1], 2.5f);
    second.reset(); // released once: leak detection and double-free checks watch this
    EXPECT_EQ(second, nullptr);
}

#ifdef __linux__
/// True when the kernel's transparent huge pages are off for everything.
bool hugePagesDisabled()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    // The kernel brackets the active choice, as in "always [madvise] never". An unreadable file
    // leaves the text empty and counts as disabled.
    return text.empty() || text.find("[never]") != std::string::npos;
}

/// The huge-page advice of the mapping that holds `address`, from the
/// process's own mapping table: the flag "hg" in its VmFlags line.
bool isAdvisedHugePages(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        // A field line such as "AnonHugePages:" can yield one number from its leading hex letter,
        // but without the dash the count stays below 2.
        if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2) { // a mapping's first line
            inside = target >= begin && target < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

TEST(LargeBlock, LargeImageStorageIsAdvisedForHugePages)
{
    if (hugePagesDisabled())
        GTEST_SKIP() << "transparent huge pages are disabled on this machine";
    ov::Image<float> image(1024, 1024, 1, 3);
    ASSERT_TRUE(isAligned(image.getData(), largeBlockAlignment));
    EXPECT_TRUE(isAdvisedHugePages(image.getData()));
    // Advice applies to address ranges and can split a mapping, so the last element is looked up
    // separately.
    EXPECT_TRUE(isAdvisedHugePages(image.getData() + image.getElementCount() - 1));
}
#endif

TEST(LargeBlock, ImageCopiesAndMovesKeepTheirPixels)
{
    ov::Image<std::uint16_t> image(1000, 1000, 1, 3); // above the threshold
    std::uint16_t* pixels = image.getData();
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        pixels[i] = static_cast<std::uint16_t>(i);
    // The copy has to come before the move, which empties `image`.
    ov::Image<std::uint16_t> copy = image;
    EXPECT_NE(copy.getData(), image.getData());
    EXPECT_EQ(std::memcmp(copy.getData(), pixels, image.getPixelByteSize()), 0);
    ov::Image<std::uint16_t> moved = std::move(image);
    EXPECT_EQ(moved.getData(), pixels);
    EXPECT_TRUE(image.isEmpty());
}

} // namespace
