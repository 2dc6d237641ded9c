/*
 * Feeds the BPR reader damaged, truncated and oversized input and compares the full text of the
 * exception. Inputs are built field by field, mostly from a valid version-3 header that the test
 * continues with metadata and rows. Other tests check what the reader keeps after a failure:
 * header details stay available, but no image does, not even one from an earlier read. The last
 * two go through files on disk instead of memory.
 */
#include <ov/image/Image.h>
#include <ov/imageio/ImageReaderBPR.h>

#include "TestBytes.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::ByteBuilder;
using test::Bytes;

/// The error text of reading `bytes`, or "no error".
std::string readError(ImageReaderBPR& reader, const Bytes& bytes)
{
    // Catches std::runtime_error only. Another type, such as std::bad_alloc or std::length_error,
    // escapes and fails the test that called.
    try {
        reader.readMemory(bytes.data(), bytes.size());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Ends right after the channel names, each the one letter "C". The caller appends the metadata
// count, the metadata and then the rows, each row being a 32-bit depth followed by its packed
// samples.
ByteBuilder version3Header(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
    std::uint32_t bitsPerPixel = 8)
{
    ByteBuilder builder;
    builder.u32(0x34343434).u32(width).u32(height).u32(channels).u32(bitsPerPixel).u32(3);
    for (std::uint32_t c = 0; c < channels; ++c)
        builder.u32(1);
    for (std::uint32_t c = 0; c < channels; ++c)
        builder.text("C");
    return builder;
}

// The "Actual" figure counts the bytes left where the failing field starts, not the size of the
// input. With three channels the name lengths need 3 * 4 = 12 bytes; one whole length and one
// stray byte follow, so 5 are reported.
TEST(BprReaderErrors, EveryMessage)
{
    // Both lengths of a metadata entry are read as one 8-byte field before its key and value. In
    // "short metadata value" the key takes "k" from "kvv", which leaves 2 of the 4 value bytes.
    const struct {
        const char* name;
        // In "version 3 cut inside row 2", row 0 has depth 0 and no data, row 1 takes three bytes
        // at depth 8, and row 2 needs 4 bytes for three 10-bit samples but finds 2. Errors met
        // while reading rows carry the "Read error in scanline" prefix; a version-1 image is one
        // run without rows, so its errors do not.
        Bytes bytes;
        std::string error;
    } cases[] = {
        { "short header", Bytes(7, 0x34),
            "failed to read 20 bytes of header from stream. Actual: 7 bytes" },
        { "unknown magic", ByteBuilder().u32(0x12121213).u32(1).u32(1).u32(1).u32(8).build(),
            "data is not in any known BPR format version" },
        { "missing file format version",
            ByteBuilder().u32(0x34343434).u32(1).u32(1).u32(1).u32(8).build(),
            "failed to read 4 bytes of file format version from stream. Actual: 0 bytes" },
        { "short name lengths",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(3)
                .u32(8)
                .u32(3)
                .u32(1)
                .bytes({ 1 })
                .build(),
            "failed to read 12 bytes of channel name lengths from stream. Actual: 5 bytes" },
        { "short name",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(8)
                .u32(3)
                .u32(5)
                .text("ab")
                .build(),
            "failed to read 5 bytes of channel name from stream. Actual: 2 bytes" },
        { "missing metadata count", version3Header(1, 1, 1).bytes({ 0, 0 }).build(),
            "failed to read 4 bytes of number metadata entries from stream. Actual: 2 bytes" },
        { "short metadata lengths",
            version3Header(1, 1, 1).u32(2).u32(1).u32(1).text("kv").u32(1).build(),
            "failed to read 8 bytes of string lengths from stream. Actual: 4 bytes" },
        { "short metadata key", version3Header(1, 1, 1).u32(1).u32(3).u32(1).text("k").build(),
            "failed to read 3 bytes of metadata key from stream. Actual: 1 bytes" },
        { "short metadata value", version3Header(1, 1, 1).u32(1).u32(1).u32(4).text("kvv").build(),
            "failed to read 4 bytes of metadata value from stream. Actual: 2 bytes" },
        { "header bits per pixel above 16",
            version3Header(1, 1, 1, 17).u32(0).u32(8).bytes({ 1 }).build(),
            "image has unsupported packed value bit depth 17" },
        { "row depth 9", version3Header(2, 2, 1).u32(0).u32(9).bytes({ 1, 2 }).build(),
            "Read error in scanline 0: scanline 0 has unsupported packed value bit depth 9" },
        { "version 1 with 9 bits per pixel",
            ByteBuilder()
                .u32(0x12121212)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(9)
                .u32(0)
                .bytes({ 0, 0 })
                .build(),
            "image has unsupported packed value bit depth 9" },
        { "version 1 cut inside the run",
            ByteBuilder()
                .u32(0x12121212)
                .u32(4)
                .u32(1)
                .u32(1)
                .u32(16)
                .u32(0)
                .bytes({ 1, 2, 3 })
                .build(),
            "failed to read 8 bytes of image from stream. Actual: 3 bytes" },
        { "version 3 cut inside row 2",
            version3Header(3, 4, 1)
                .u32(0)
                .u32(0)
                .u32(8)
                .bytes({ 1, 2, 3 })
                .u32(10)
                .bytes({ 1, 2 })
                .build(),
            "Read error in scanline 2: failed to read 4 bytes of scanline 2 from stream. Actual: 2 "
            "bytes" },
        { "version 3 cut inside a row depth",
            version3Header(1, 2, 1).u32(0).u32(0).bytes({ 0, 0 }).build(),
            "Read error in scanline 1: failed to read 4 bytes of scanline 1 from stream. Actual: 2 "
            "bytes" },
    };
    for (const auto& c : cases) {
        // A new reader for each case, so the null image below cannot be a leftover of the case
        // before.
        ImageReaderBPR reader;
        EXPECT_EQ(readError(reader, c.bytes), c.error) << c.name;
        EXPECT_EQ(reader.releaseImage(), nullptr) << c.name;
    }
}

// The expected sizes show that the arithmetic must be done in 64 bits: 4294967295 channels need
// 17179869180 bytes of name lengths, and a version-1 image of 4294967295 squared needs
// 18446744065119617025 bytes. In 32 bits both would wrap to small numbers and could pass the check
// against the data present.
TEST(BprReaderErrors, CraftedSizesFailBeforeAnythingIsAllocated)
{
    const std::uint32_t huge = 0xFFFFFFFF;
    // A row of depth 0 takes no bytes beyond its depth field, so comparing row sizes with the data
    // cannot catch "huge all-zero rows": both of its rows are complete in 8 bytes. That case has
    // its own message, which weighs the dimensions against the bytes of pixel data. A huge
    // metadata count is not refused as such; reading fails at the second entry, where the data
    // ends.
    const struct {
        const char* name;
        Bytes bytes;
        std::string error;
    } cases[] = {
        { "channel count",
            ByteBuilder().u32(0x34343434).u32(1).u32(1).u32(huge).u32(8).u32(3).u32(1).build(),
            "failed to read 17179869180 bytes of channel name lengths from stream. Actual: 4 "
            "bytes" },
        { "name length",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(8)
                .u32(3)
                .u32(huge)
                .text("ab")
                .build(),
            "failed to read 4294967295 bytes of channel name from stream. Actual: 2 bytes" },
        { "metadata count", version3Header(1, 1, 1).u32(huge).u32(0).u32(0).build(),
            "failed to read 8 bytes of string lengths from stream. Actual: 0 bytes" },
        { "metadata key length", version3Header(1, 1, 1).u32(1).u32(huge).u32(0).text("k").build(),
            "failed to read 4294967295 bytes of metadata key from stream. Actual: 1 bytes" },
        { "rows of data that are not there",
            version3Header(huge, huge, 1).u32(0).u32(8).bytes({ 1 }).build(),
            "Read error in scanline 0: failed to read 4294967295 bytes of scanline 0 from stream. "
            "Actual: 1 bytes" },
        { "more rows than the data holds", version3Header(1, huge, 1).u32(0).u32(0).u32(0).build(),
            "Read error in scanline 2: failed to read 4 bytes of scanline 2 from stream. Actual: 0 "
            "bytes" },
        { "a version-1 run that is not there",
            ByteBuilder()
                .u32(0x12121212)
                .u32(huge)
                .u32(huge)
                .u32(1)
                .u32(8)
                .u32(0)
                .bytes({ 1, 2 })
                .build(),
            "failed to read 18446744065119617025 bytes of image from stream. Actual: 2 bytes" },
        { "huge all-zero rows", version3Header(huge, 2, 3).u32(0).u32(0).u32(0).build(),
            "image of 4294967295 x 2 pixels with 3 channels is too large for 8 bytes of pixel "
            "data" },
    };
    for (const auto& c : cases) {
        ImageReaderBPR reader;
        // An attempt to allocate the claimed size would most likely end in an exception that
        // readError does not catch, or in a different text.
        EXPECT_EQ(readError(reader, c.bytes), c.error) << c.name;
    }
}

// The input stops after the metadata and has no rows, yet the error is about the bit depth. So
// names and metadata are parsed first, then the depth is checked, and only then are rows read. The
// getters give back what was parsed, including the refused 17.
TEST(BprReaderErrors, HeaderDetailsStayAfterAFailedRead)
{
    const Bytes bytes = version3Header(1, 1, 2, 17).u32(1).u32(1).u32(1).text("kv").build();
    ImageReaderBPR reader;
    EXPECT_EQ(readError(reader, bytes), "image has unsupported packed value bit depth 17");
    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "C", "C" }));
    EXPECT_EQ(reader.getMetadata(), (ImageReaderBPR::Metadata { { "k", "v" } }));
    EXPECT_EQ(reader.getBitsPerPixel(), 17u);
}

// The first image is left in the reader on purpose: were it released before the second read, the
// null check at the end would prove nothing.
TEST(BprReaderErrors, AFailedReadDropsTheEarlierImage)
{
    const Bytes good = version3Header(1, 1, 1).u32(0).u32(8).bytes({ 5 }).build();
    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(good.data(), good.size()));
    // Without its last byte the only row has a depth of 8 but no sample.
    const Bytes bad(good.begin(), good.end() - 1);
    EXPECT_NE(readError(reader, bad), "no error");
    EXPECT_EQ(reader.releaseImage(), nullptr);
}

// The file name holds one backslash and the message shows two, because the path is quoted with
// escapes. A missing file must throw; returning false would reach FAIL.
TEST(BprReaderErrors, MissingFile)
{
    test::TemporaryFolder folder;
    const auto path = folder / "no such \\ file.bpr";
    ImageReaderBPR reader;
    try {
        reader.readFile(path);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
            "Failed to open \"" + folder.path().string() + "/no such \\\\ file.bpr\" for reading");
    }
}

TEST(BprReaderErrors, TruncatedFileOnDisk)
{
    test::TemporaryFolder folder;
    const auto path = folder / "cut.bpr";
    // Row 0 is complete. Row 1 announces 16 bits, so its two samples need 4 bytes, and one is
    // there.
    test::writeFileBytes(
        path, version3Header(2, 2, 1).u32(0).u32(8).bytes({ 1, 2 }).u32(16).bytes({ 1 }).build());
    ImageReaderBPR reader;
    try {
        reader.readFile(path);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
            "Read error in scanline 1: failed to read 4 bytes of scanline 1 "
            "from stream. Actual: 1 bytes");
    }
}

} // namespace
} // namespace ov
