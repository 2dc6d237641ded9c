/*
 * Writes images as BPR and reads them back, in memory and through files, and compares samples,
 * header details and exact bytes. Rows carry their own bit depth, chosen from their largest
 * sample, while the header holds one depth for the image; many expected values rest on that
 * difference. The reader hands its image over once through releaseImage, and its names, metadata
 * and bit depth can still be asked for afterwards. Hand-built inputs cover the older layouts,
 * which the writer tests here do not produce.
 */
#include <ov/image/Image.h>
#include <ov/imageio/ImageReaderBPR.h>
#include <ov/imageio/ImageWriterBPR.h>

#include "TestBytes.h"
#include "TestImages.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::ByteBuilder;
using test::Bytes;
using test::makeImage;
using test::samplesOf;

// Takes the writer by value, so a test can pass one with its own settings or leave it out for the
// defaults. A failed write is recorded but does not stop the test, and the bytes gathered so far
// are returned.
Bytes writeToBytes(const ImageBase& image, ImageWriterBPR writer = {})
{
    Bytes bytes;
    EXPECT_TRUE(writer.writeImage(image, bytes, ImageFormat::Bpr));
    return bytes;
}

// Makes the inherited getDefaultChannelNames public, so that the names can be tested without
// writing an image.
class ImageWriterBPRWithDefaults : public ImageWriterBPR {
public:
    using ImageWriterBPR::getDefaultChannelNames;
};

// The size adds up as 24 bytes for six header fields, 12 for three name lengths, 3 for the names,
// 4 for the metadata count and 4 for each of two row depths: 51. All-zero rows have depth 0 and
// store nothing more, though the header still says 8 bits.
TEST(BprWriter, AllZeroRgbImageIsTheDocumented51Bytes)
{
    const Bytes expected = ByteBuilder()
                               .u32(0x34343434)
                               .u32(3)
                               .u32(2)
                               .u32(3)
                               .u32(8)
                               .u32(3)
                               .u32(1)
                               .u32(1)
                               .u32(1)
                               .text("RGB")
                               .u32(0)
                               .u32(0)
                               .u32(0)
                               .build();
    ASSERT_EQ(expected.size(), 51u);
    EXPECT_EQ(writeToBytes(Image<std::uint8_t>(3, 2, 1, 3)), expected);
}

TEST(BprWriter, RowsArePackedAtTheirOwnDepth)
{
    // One row per depth: largest samples 0, 200, 1000, 4000, 60000.
    const auto image
        = makeImage<std::uint16_t>(2, 5, 1, { 0, 0, 200, 3, 1000, 5, 4000, 7, 60000, 9 });
    const Bytes bytes = writeToBytes(image);
    // Cuts off the last 32 bytes, written as depth field plus packed bytes for each row, so the
    // header need not be spelled out.
    const Bytes rows(bytes.end() - (4 + 0 + 4 + 2 + 4 + 3 + 4 + 3 + 4 + 4), bytes.end());
    // 1000 and 5 at 10 bits are 1111101000 0000000101 plus four zero bits: FA 00 50. 4000 and 7 at
    // 12 bits are FA0 007, and 60000 is 0xEA60, stored low byte first.
    const Bytes expectedRows = ByteBuilder()
                                   .u32(0)
                                   .u32(8)
                                   .bytes({ 200, 3 })
                                   .u32(10)
                                   .bytes({ 0xFA, 0x00, 0x50 })
                                   .u32(12)
                                   .bytes({ 0xFA, 0x00, 0x07 })
                                   .u32(16)
                                   .bytes({ 0x60, 0xEA, 0x09, 0x00 })
                                   .build();
    EXPECT_EQ(rows, expectedRows);

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    const auto read = reader.releaseImage();
    EXPECT_EQ(samplesOf<std::uint16_t>(read.get()), samplesOf<std::uint16_t>(&image));
    // This is the header's depth for the whole image; four of the five rows are stored with fewer
    // bits.
    EXPECT_EQ(reader.getBitsPerPixel(), 16u);
    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "L" }));
}

TEST(BprRoundTrip, EightBitImageReadsBackUnchanged)
{
    const auto image = makeImage<std::uint8_t>(2, 2, 3, { 1, 2, 3, 4, 5, 6, 0, 0, 0, 255, 128, 9 });
    const Bytes bytes = writeToBytes(image);

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    const auto read = reader.releaseImage();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getDimensions(), (ImageDimensions { 2, 2, 1, 3 }));
    EXPECT_EQ(samplesOf<std::uint8_t>(read.get()), samplesOf<std::uint8_t>(&image));
    EXPECT_EQ(reader.getBitsPerPixel(), 8u);
    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "R", "G", "B" }));
    EXPECT_TRUE(reader.getMetadata().empty());
    EXPECT_TRUE(reader.isImageLinearized());
    EXPECT_FALSE(reader.getPrimaries());
    EXPECT_FALSE(reader.getWhitePoint());

    // The first call gave the image away, so a second one finds nothing. The header details do not
    // go with it.
    EXPECT_EQ(reader.releaseImage(), nullptr);
    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "R", "G", "B" }));
}

// One reader goes through all three modes in turn. Forcing a type switches off the one forced
// before, so the order of the setter calls decides which applies.
TEST(BprRoundTrip, ForcedReadingTypes)
{
    const auto image = makeImage<std::uint16_t>(4, 1, 1, { 0, 16, 4095, 2048 });
    ImageWriterBPR twelveBits;
    twelveBits.setBitsPerPixel(12);
    const Bytes bytes = writeToBytes(image, twelveBits);

    ImageReaderBPR reader;
    reader.setForceReadingAsByte(true);
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    // Samples are scaled from the 12-bit range to the 8-bit one: 4095 becomes 255 and 2048 becomes
    // 128. The reported depth follows the forced type and is 8, not the file's 12.
    EXPECT_EQ(samplesOf<std::uint8_t>(reader.releaseImage().get()),
        (std::vector<std::uint8_t> { 0, 1, 255, 128 }));
    EXPECT_EQ(reader.getBitsPerPixel(), 8u);

    reader.setForceReadingAs16Bit(true);
    EXPECT_FALSE(reader.isReadingAsByteForced());
    EXPECT_TRUE(reader.isReadingAs16BitForced());
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    // Forcing 16 bits changes only the element type. The values are not stretched to 65535, and
    // the reported depth stays 12.
    EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()),
        (std::vector<std::uint16_t> { 0, 16, 4095, 2048 }));
    EXPECT_EQ(reader.getBitsPerPixel(), 12u);

    reader.setForceReadingAsNormRangeFloat(true);
    EXPECT_FALSE(reader.isReadingAs16BitForced());
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    // The released image lives only until the end of this statement, so the samples are kept in a
    // vector of their own.
    const std::vector<float> floats = samplesOf<float>(reader.releaseImage().get());
    ASSERT_EQ(floats.size(), 4u);
    EXPECT_EQ(floats[0], 0.0f);
    EXPECT_EQ(floats[2], 1.0f);
    // Floats are divided by the largest value of the header's depth, 4095 for 12 bits, so full
    // scale is exactly 1. A float image has no bit depth to report, hence the nullopt below.
    EXPECT_FLOAT_EQ(floats[3], 2048.0f / 4095.0f);
    EXPECT_EQ(reader.getBitsPerPixel(), std::nullopt);

    reader.setForceReadingAsNormRangeFloat(false);
    EXPECT_FALSE(reader.isReadingAsNormRangeFloatForced());
}

// At 16 bits the divisor is 65535, so the largest sample again gives exactly 1.
TEST(BprRoundTrip, NormRangeFloatOfSixteenBits)
{
    const Bytes bytes = writeToBytes(makeImage<std::uint16_t>(2, 1, 1, { 65535, 0 }));
    ImageReaderBPR reader;
    reader.setForceReadingAsNormRangeFloat(true);
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(samplesOf<float>(reader.releaseImage().get()), (std::vector<float> { 1.0f, 0.0f }));
}

// Values are clamped to the range 0 to 1, then scaled and rounded: -0.5 gives 0, 1.5 gives 65535,
// and 0.25 * 65535 = 16383.75 gives 16384. All three inputs are exact in half precision, so both
// element types must yield identical files.
TEST(BprRoundTrip, OtherElementTypesAreNormalisedToSixteenBits)
{
    const Bytes fromFloat = writeToBytes(makeImage<float>(3, 1, 1, { -0.5f, 0.25f, 1.5f }));
    const Bytes fromHalf
        = writeToBytes(makeImage<half>(3, 1, 1, { half(-0.5f), half(0.25f), half(1.5f) }));
    EXPECT_EQ(fromFloat, fromHalf);

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(fromFloat.data(), fromFloat.size()));
    EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()),
        (std::vector<std::uint16_t> { 0, 16384, 65535 }));
    EXPECT_EQ(reader.getBitsPerPixel(), 16u);
}

// The setting changes the header but not how rows are packed: the zero row still has depth 0 and
// the row with 200 has depth 8. The reader picks its element type from the header, so this 8-bit
// image comes back with 16-bit samples of the same value.
TEST(BprRoundTrip, BitsPerPixelSettingOnAnEightBitImage)
{
    ImageWriterBPR writer;
    writer.setBitsPerPixel(12);
    const Bytes bytes = writeToBytes(makeImage<std::uint8_t>(2, 2, 1, { 0, 0, 7, 200 }), writer);
    // Bits per pixel is the fifth 32-bit field, at offset 16, with its low byte first.
    EXPECT_EQ(bytes[16], 12);
    // The last ten bytes are a bare depth field of 4 and a depth field with two samples, 4 + 2.
    EXPECT_EQ(Bytes(bytes.end() - 10, bytes.end()),
        ByteBuilder().u32(0).u32(8).bytes({ 7, 200 }).build());

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()),
        (std::vector<std::uint16_t> { 0, 0, 7, 200 }));
}

// Names may be empty, and metadata is an ordered list rather than a map: the key "k" occurs twice,
// one entry is empty on both sides, and a value holds non-ASCII bytes and a line break. All of it
// has to return unchanged and in the same order.
TEST(BprRoundTrip, ChannelNamesAndMetadata)
{
    ImageWriterBPR writer;
    writer.setChannelNames({ "", "depth" });
    const ImageWriterBPR::Metadata metadata { { "k", "v1" }, { "", "" }, { "k", "\xC3\xA9\n" } };
    writer.setMetadata(metadata);
    const Bytes bytes = writeToBytes(Image<std::uint8_t>(1, 1, 1, 2), writer);

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "", "depth" }));
    EXPECT_EQ(reader.getMetadata(), metadata);
}

// One, three and four channels have letter names. The other counts tried here get four-digit
// numbers starting at 0000, so the last of five is "0004".
TEST(BprWriter, DefaultChannelNames)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(ImageWriterBPRWithDefaults::getDefaultChannelNames(0), Names {});
    EXPECT_EQ(ImageWriterBPRWithDefaults::getDefaultChannelNames(1), Names { "L" });
    EXPECT_EQ(ImageWriterBPRWithDefaults::getDefaultChannelNames(2), (Names { "0000", "0001" }));
    EXPECT_EQ(ImageWriterBPRWithDefaults::getDefaultChannelNames(3), (Names { "R", "G", "B" }));
    EXPECT_EQ(
        ImageWriterBPRWithDefaults::getDefaultChannelNames(4), (Names { "R", "G", "B", "A" }));
    EXPECT_EQ(ImageWriterBPRWithDefaults::getDefaultChannelNames(5).back(), "0004");
}

// The writer adds to the end and must not clear the vector: the three old bytes stay in front and
// the first byte of the magic number comes right after them.
TEST(BprWriter, AppendsToTheVector)
{
    Bytes bytes { 1, 2, 3 };
    ImageWriterBPR writer;
    ASSERT_TRUE(writer.writeImage(Image<std::uint8_t>(3, 2, 1, 3), bytes, ImageFormat::Bpr));
    ASSERT_EQ(bytes.size(), 3u + 51u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes { 1, 2, 3, 0x34 }));
}

// Unsuitable requests return false instead of throwing, and leave the output untouched. Refused
// are another format, FromExtension with a vector, which has no file name to go by, an image with
// a depth of 2, and an empty image.
TEST(BprWriter, Refusals)
{
    ImageWriterBPR writer;
    Bytes bytes;
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(1, 1, 1, 1), bytes, ImageFormat::Png));
    EXPECT_FALSE(
        writer.writeImage(Image<std::uint8_t>(1, 1, 1, 1), bytes, ImageFormat::FromExtension));
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(1, 1, 2, 1), bytes, ImageFormat::Bpr));
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(), bytes, ImageFormat::Bpr));
    EXPECT_TRUE(bytes.empty());

    test::TemporaryFolder folder;
    // Here there is a name, but its extension is not that of BPR. The refusal must come before a
    // file is created.
    EXPECT_FALSE(writer.writeImage(
        Image<std::uint8_t>(1, 1, 1, 1), folder / "a.png", ImageFormat::FromExtension));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(BprFiles, WriteAndReadThroughAPath)
{
    test::TemporaryFolder folder;
    // The extension is in capitals, so recognising it must not depend on case.
    const auto path = folder / "image.BPR";
    const auto image = makeImage<std::uint8_t>(2, 1, 1, { 3, 4 });
    ImageWriterBPR writer;
    ASSERT_TRUE(writer.writeImage(image, path, ImageFormat::FromExtension));
    EXPECT_EQ(test::readFileBytes(path), writeToBytes(image));

    ImageReaderBPR reader;
    ASSERT_TRUE(reader.readFile(path));
    EXPECT_EQ(
        samplesOf<std::uint8_t>(reader.releaseImage().get()), (std::vector<std::uint8_t> { 3, 4 }));

    // Replacing an existing file leaves only the new file in the folder.
    ASSERT_TRUE(writer.writeImage(Image<std::uint8_t>(3, 2, 1, 3), path, ImageFormat::Bpr));
    EXPECT_EQ(test::readFileBytes(path).size(), 51u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                  std::filesystem::directory_iterator()),
        1);
}

/// The file reader reads small fields through a window of a few kilobytes
/// and long rows straight into the image: rows longer than the window, of
/// every depth, read back from a file as from memory, and a file cut inside
/// a row fails as the same bytes in memory do.
TEST(BprFiles, RowsLongerThanTheReadWindowReadBackAsFromMemory)
{
    constexpr std::uint64_t width = 1501; // odd: 10- and 12-bit rows end in a partial group
    const std::uint16_t rowMaxima[] = { 0, 200, 1000, 4000, 65535, 60000, 3000, 0 };
    constexpr std::uint64_t height = std::size(rowMaxima);
    Image<std::uint16_t> image(width, height, 1, 3);
    // The modulus is the row's maximum plus one, so no sample exceeds it and each row gets the
    // depth meant for it. Adding 1u keeps the sum in unsigned int: for 65535 the modulus is 65536
    // and does not wrap to 0. A maximum of 0 makes the whole row zero, which places rows without
    // data first and last.
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t i = 0; i < width * 3; ++i)
            image.getData()[y * width * 3 + i]
                = static_cast<std::uint16_t>((i * 7919 + y) % (rowMaxima[y] + 1u));
    test::TemporaryFolder folder;
    const auto path = folder / "rows.bpr";
    ASSERT_TRUE(ImageWriterBPR().writeImage(image, path, ImageFormat::Bpr));
    const Bytes bytes = test::readFileBytes(path);
    ASSERT_EQ(bytes, writeToBytes(image));

    const std::vector<std::uint16_t> expected(
        image.getData(), image.getData() + image.getElementCount());
    // Without forcing, the samples are compared with the source image. As floats they are compared
    // between file and memory only, as both readers should convert alike.
    for (const bool normalised : { false, true }) {
        SCOPED_TRACE(normalised ? "as float" : "as 16 bits");
        ImageReaderBPR fromFile;
        ImageReaderBPR fromMemory;
        fromFile.setForceReadingAsNormRangeFloat(normalised);
        fromMemory.setForceReadingAsNormRangeFloat(normalised);
        ASSERT_TRUE(fromFile.readFile(path));
        ASSERT_TRUE(fromMemory.readMemory(bytes.data(), bytes.size()));
        const auto fileImage = fromFile.releaseImage();
        const auto memoryImage = fromMemory.releaseImage();
        if (normalised) {
            const auto* a = dynamic_cast<const Image<float>*>(fileImage.get());
            const auto* b = dynamic_cast<const Image<float>*>(memoryImage.get());
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(
                std::equal(a->getData(), a->getData() + a->getElementCount(), b->getData()));
        } else {
            EXPECT_EQ(samplesOf<std::uint16_t>(fileImage.get()), expected);
        }
    }

    // The three cuts end in different places. The last row is all zero, so dropping one byte cuts
    // its depth field. Half the size falls in a 16-bit row. At 4100 the cut is in row 1, whose
    // 4503 samples of 8 bits start at offset 51.
    for (const std::size_t cut : { bytes.size() - 1, bytes.size() / 2, std::size_t { 4100 } }) {
        SCOPED_TRACE(cut);
        const auto cutPath = folder / "cut.bpr";
        test::writeFileBytes(
            cutPath, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        std::string fileError;
        std::string memoryError;
        try {
            ImageReaderBPR().readFile(cutPath);
        } catch (const std::exception& e) {
            fileError = e.what();
        }
        try {
            ImageReaderBPR().readMemory(bytes.data(), cut);
        } catch (const std::exception& e) {
            memoryError = e.what();
        }
        // Needed because two successful reads would leave both texts empty, and the comparison
        // below would pass.
        EXPECT_FALSE(fileError.empty());
        EXPECT_EQ(fileError, memoryError);
    }
}

// The parent folder does not exist, so the file cannot be opened. Unlike the refusals, this
// throws. The quotation mark in the file name appears in the message with a backslash before it.
TEST(BprFiles, UnwritableTargetThrowsAndLeavesNothing)
{
    test::TemporaryFolder folder;
    ImageWriterBPR writer;
    try {
        writer.writeImage(
            Image<std::uint8_t>(1, 1, 1, 1), folder / "missing" / "a\"b.bpr", ImageFormat::Bpr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
            "Failed to open \"" + (folder / "missing" / "a\\\"b.bpr").string() + "\" for writing");
    }
}

// Versions 1 and 2 store the pixels as a single run at the header's depth, without row depths;
// version 2 adds metadata after the names. Under the version-3 magic, the file format version
// field selects the layout: 0 has no metadata and one run, 2 has metadata and one run, and 9 is
// read like 3.
TEST(BprReader, OlderVersionsAndLayouts)
{
    // The run is not split by rows: in the 1 x 2 image of file format version 2, both 16-bit
    // samples follow each other with nothing between them.
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::uint16_t> samples;
        ImageReaderBPR::Metadata metadata;
    } cases[] = {
        { "version 1, one run at 10 bits",
            ByteBuilder()
                .u32(0x12121212)
                .u32(3)
                .u32(1)
                .u32(1)
                .u32(10)
                .u32(1)
                .text("L")
                .bytes({ 0xFF, 0xC0, 0x08, 0x00 })
                .build(),
            { 1023, 0, 512 }, {} },
        { "version 2 has metadata",
            ByteBuilder()
                .u32(0x23232323)
                .u32(2)
                .u32(1)
                .u32(1)
                .u32(12)
                .u32(1)
                .text("L")
                .u32(1)
                .u32(1)
                .u32(2)
                .text("kvv")
                .bytes({ 0xAB, 0xC1, 0x23 })
                .build(),
            { 0xABC, 0x123 }, { { "k", "vv" } } },
        { "version-3 magic with file format version 2",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(2)
                .u32(1)
                .u32(16)
                .u32(2)
                .u32(1)
                .text("L")
                .u32(0)
                .bytes({ 0x34, 0x12, 0xFF, 0xFF })
                .build(),
            { 0x1234, 0xFFFF }, {} },
        { "version-3 magic with file format version 0",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(16)
                .u32(0)
                .u32(1)
                .text("L")
                .bytes({ 0x34, 0x12 })
                .build(),
            { 0x1234 }, {} },
        { "file format version 9 reads as version 3; trailing bytes are ignored",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(16)
                .u32(9)
                .u32(1)
                .text("L")
                .u32(0)
                .u32(16)
                .bytes({ 0x34, 0x12, 0xDE, 0xAD })
                .build(),
            { 0x1234 }, {} },
    };
    for (const auto& c : cases) {
        ImageReaderBPR reader;
        ASSERT_TRUE(reader.readMemory(c.bytes.data(), c.bytes.size())) << c.name;
        // Each header here has more than 8 bits per pixel, so the images have 16-bit elements.
        EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()), c.samples) << c.name;
        EXPECT_EQ(reader.getMetadata(), c.metadata) << c.name;
    }
}

// A zero width, height or channel count is a successful read: it gives an image object that is
// empty, not the null pointer of a failed read.
TEST(BprReader, HeaderWithAZeroCountGivesAnEmptyImage)
{
    // With no channels there are no name lengths, so the zero written in their place is taken as
    // the metadata count, and the fields after it are left over.
    for (const auto& [width, height, channels] :
        { std::tuple { 0u, 5u, 1u }, std::tuple { 5u, 0u, 1u }, std::tuple { 5u, 5u, 0u } }) {
        // No row data follows, and the bytes that do are never read.
        const Bytes bytes = ByteBuilder()
                                .u32(0x34343434)
                                .u32(width)
                                .u32(height)
                                .u32(channels)
                                .u32(8)
                                .u32(3)
                                .u32(channels == 0 ? 0 : 1)
                                .text(channels == 0 ? "" : "L")
                                .u32(0)
                                .u32(99)
                                .build();
        ImageReaderBPR reader;
        ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
        const auto image = reader.releaseImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->isEmpty());
        // All dimensions are reset, so the 5 x 5 header without channels does not report a width
        // or height of 5.
        EXPECT_EQ(image->getDimensions(), ImageDimensions {});
    }
}

} // namespace
} // namespace ov
