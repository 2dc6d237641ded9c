/*
 * Checks the stb-based reader and writer, mostly by round trips in memory: a test builds an image
 * or the bytes of a PNG, sends them through writeStb and readStb, and compares dimensions or
 * samples with known values. Both helpers turn a refusal into a test failure, so tests that expect
 * one call the reader or writer directly. Damaged input is made by cutting or patching a file that
 * was encoded just before. The last test runs the zlib compression function on its own and
 * restores its output with zlib.
 */
#include <ov/image/Image.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterStb.h>

#include "PngTestFiles.h"
#include "TestBytes.h"
#include "TestImages.h"
#include "ZlibCompress.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

namespace ov {
namespace {

using test::Bytes;
using test::makeImage;
using test::samplesOf;

// EXPECT is used because ASSERT needs a function returning void; after a failed read the result of
// releaseImage still goes to the caller. The reader belongs to the caller, who can query it about
// the read afterwards.
std::unique_ptr<ImageBase> readStb(const Bytes& bytes, ImageReaderStb& reader)
{
    EXPECT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    return reader.releaseImage();
}

std::unique_ptr<ImageBase> readStb(const Bytes& bytes)
{
    ImageReaderStb reader;
    return readStb(bytes, reader);
}

Bytes writeStb(const ImageBase& image, ImageFormat format)
{
    Bytes bytes;
    ImageWriterStb writer;
    EXPECT_TRUE(writer.writeImage(image, bytes, format)) << getExtensionForFormat(format);
    return bytes;
}

TEST(StbReader, PngSampleTypesAndChannels)
{
    // PNG stores 16-bit samples high byte first, so the bytes 0x12, 0x34 must come back as the
    // number 0x1234 whatever the byte order of the machine.
    const auto sixteen
        = readStb(test::makePng(2, 1, test::PngColour::Grey, 16, { 0x12, 0x34, 0xFF, 0xFE }));
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->getDimensions(), (ImageDimensions { 2, 1, 1, 1 }));
    EXPECT_EQ(
        samplesOf<std::uint16_t>(sixteen.get()), (std::vector<std::uint16_t> { 0x1234, 0xFFFE }));

    const auto rgba
        = readStb(test::makePng(1, 2, test::PngColour::Rgba, 8, { 1, 2, 3, 4, 5, 6, 7, 8 }));
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->getDimensions(), (ImageDimensions { 1, 2, 1, 4 }));
    EXPECT_EQ(samplesOf<std::uint8_t>(rgba.get()),
        (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Two channels must stay two: the pair 9, 255 is one pixel of grey and alpha, not expanded to
    // RGBA.
    const auto greyAlpha
        = readStb(test::makePng(2, 1, test::PngColour::GreyAlpha, 8, { 9, 255, 10, 0 }));
    ASSERT_NE(greyAlpha, nullptr);
    EXPECT_EQ(greyAlpha->getChannels(), 2u);
    EXPECT_EQ(
        samplesOf<std::uint8_t>(greyAlpha.get()), (std::vector<std::uint8_t> { 9, 255, 10, 0 }));
}

TEST(StbReader, RadianceHdrIsLinearFloat)
{
    const auto image = makeImage<float>(2, 1, 3, { 0.5f, 1.0f, 2.0f, 0.0f, 0.25f, 4.0f });
    ImageReaderStb reader;
    const auto read = readStb(writeStb(image, ImageFormat::Hdr), reader);
    EXPECT_TRUE(reader.isImageLinearized());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getDimensions(), image.getDimensions());
    EXPECT_EQ(samplesOf<float>(read.get()), samplesOf<float>(&image)); // powers of two are exact

    // The same reader is used again on purpose: the linear flag set by the HDR read must not
    // survive into the result of this PNG.
    readStb(test::makePng(1, 1, test::PngColour::Grey, 8, { 1 }), reader);
    EXPECT_FALSE(reader.isImageLinearized());
    EXPECT_FALSE(reader.getPrimaries());
    EXPECT_FALSE(reader.getWhitePoint());
}

TEST(StbReader, ContentDecidesNotTheName)
{
    test::TemporaryFolder folder;
    test::writeFileBytes(
        folder / "photo.exr", test::makePng(1, 1, test::PngColour::Rgb, 8, { 1, 2, 3 }));
    ImageReaderStb reader;
    ASSERT_TRUE(reader.readFile(folder / "photo.exr"));
    // The released image is a temporary that lives until the end of the full expression, long
    // enough for samplesOf to copy the samples out.
    EXPECT_EQ(samplesOf<std::uint8_t>(reader.releaseImage().get()),
        (std::vector<std::uint8_t> { 1, 2, 3 }));

    EXPECT_FALSE(reader.readFile(folder / "missing.png"));
    EXPECT_FALSE(reader.readMemory(nullptr, 0));
    const Bytes text { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    EXPECT_FALSE(reader.readMemory(text.data(), text.size()));
    // The good image was released above, so null here shows that none of the three failed reads
    // left an image behind.
    EXPECT_EQ(reader.releaseImage(), nullptr);
}

TEST(StbReader, TruncatedHdrFails)
{
    // Rows of 8 or more pixels are written with run lengths; without the
    // check, stb waits forever for some of the missing counts.
    Image<float> image(16, 3, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i % 7) * 0.25f;
    const Bytes hdr = writeStb(image, ImageFormat::Hdr);
    // This is the end of the resolution line for an image 16 pixels wide; the pixel data starts
    // right after its newline.
    const std::string marker = "+X 16\n";
    const auto data
        = std::search(hdr.begin(), hdr.end(), marker.begin(), marker.end()) + marker.size();
    // With no pixel data after the header the loop below would run zero times and prove nothing.
    ASSERT_LT(data, hdr.end());

    ImageReaderStb reader;
    // Tries each possible cut, from no pixel data at all up to a file that lacks only its last
    // byte.
    for (auto end = data; end < hdr.end(); ++end) {
        const Bytes cut(hdr.begin(), end);
        EXPECT_FALSE(reader.readMemory(cut.data(), cut.size()))
            << cut.size() << " of " << hdr.size();
    }
    // The whole file must still read, which ties the refusals above to the missing bytes and not
    // to the image itself.
    EXPECT_TRUE(reader.readMemory(hdr.data(), hdr.size()));
}

TEST(StbReader, JpegWithOversizedHuffmanTableIsRefused)
{
    Image<std::uint8_t> image(16, 16, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint8_t>(i * 13);
    Bytes jpeg = writeStb(image, ImageFormat::Jpg);
    ImageReaderStb reader;
    // The file has to be readable before it is patched, otherwise the refusal at the end could
    // have another cause.
    ASSERT_TRUE(reader.readMemory(jpeg.data(), jpeg.size()));

    // The 16 code counts of the first table, after FF C4, the length and the
    // table number: 512 codes, where a table holds at most 256.
    const Bytes dht { 0xFF, 0xC4 };
    const auto table = std::search(jpeg.begin(), jpeg.end(), dht.begin(), dht.end());
    ASSERT_NE(table, jpeg.end());
    // Two marker bytes, two length bytes and one table number put the counts at offsets 5 to 20.
    // Each becomes 32, and 16 * 32 = 512; the length field is left as it was.
    std::fill(table + 5, table + 21, 32);
    EXPECT_FALSE(reader.readMemory(jpeg.data(), jpeg.size()));
}

TEST(StbWriter, EightBitConversion)
{
    Image<half> halves(2, 1, 1, 1);
    halves.getData()[0] = half(0.5f);
    halves.getData()[1] = half(-1.0f);
    // Each case builds its image through a function returning ImageBase, which lets one table hold
    // images of different element types.
    const struct {
        const char* name;
        std::function<std::unique_ptr<ImageBase>()> make;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        { "8-bit",
            [] {
                return std::make_unique<Image<std::uint8_t>>(
                    makeImage<std::uint8_t>(2, 1, 1, { 0, 200 }));
            },
            { 0, 200 } },
        { "float",
            [] {
                // Floats are clamped to 0..1 and rounded: 0.25 * 255 = 63.75 gives 64, 2.0 gives
                // 255, and both -0.5 and NaN give 0.
                return std::make_unique<Image<float>>(
                    makeImage<float>(4, 1, 1, { -0.5f, 0.25f, 2.0f, NAN }));
            },
            { 0, 64, 255, 0 } },
        { "16-bit",
            [] {
                // 65535 / 255 = 257, so 128 / 257 = 0.498 rounds down to 0 and 129 / 257 = 0.502
                // rounds up to 1. Dropping the low byte instead would give 0 for both.
                return std::make_unique<Image<std::uint16_t>>(
                    makeImage<std::uint16_t>(3, 1, 1, { 65535, 128, 129 }));
            },
            { 255, 0, 1 } },
        { "half", [&halves] { return std::make_unique<Image<half>>(halves); }, { 128, 0 } },
        { "double",
            [] { return std::make_unique<Image<double>>(makeImage<double>(1, 1, 1, { 0.5 })); },
            { 128 } },
        { "32-bit",
            [] {
                return std::make_unique<Image<std::uint32_t>>(
                    makeImage<std::uint32_t>(2, 1, 1, { 4294967295u, 0 }));
            },
            { 255, 0 } },
    };
    for (const auto& c : cases) {
        const auto image = c.make();
        EXPECT_EQ(
            samplesOf<std::uint8_t>(readStb(writeStb(*image, ImageFormat::Png)).get()), c.expected)
            << c.name;
        // Only the first sample is compared for BMP, which holds even if the grey image comes back
        // with more channels than it had.
        EXPECT_EQ(
            samplesOf<std::uint8_t>(readStb(writeStb(*image, ImageFormat::Bmp)).get()).front(),
            c.expected.front())
            << c.name;
    }
}

TEST(StbWriter, EveryFormatReadsBack)
{
    Image<std::uint8_t> image(16, 8, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint8_t>(i * 7);
    for (const ImageFormat format :
        { ImageFormat::Png, ImageFormat::Bmp, ImageFormat::Jpg, ImageFormat::Hdr }) {
        const auto read = readStb(writeStb(image, format));
        ASSERT_NE(read, nullptr) << getExtensionForFormat(format);
        // Only the dimensions are compared, since JPEG is lossy and HDR returns floats, so the
        // samples need not equal the 8-bit input.
        EXPECT_EQ(read->getDimensions(), image.getDimensions()) << getExtensionForFormat(format);
    }
    // These three formats must accept two channels too; the test asks only for some output, not
    // for a given channel count.
    const Image<std::uint8_t> twoChannels(4, 4, 1, 2);
    for (const ImageFormat format : { ImageFormat::Bmp, ImageFormat::Jpg, ImageFormat::Hdr })
        EXPECT_FALSE(writeStb(twoChannels, format).empty()) << getExtensionForFormat(format);
}

TEST(StbWriter, Refusals)
{
    ImageWriterStb writer;
    Bytes bytes;
    // The three refusals are for five channels, for a depth of two layers and for an image without
    // pixels.
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(1, 1, 1, 5), bytes, ImageFormat::Png));
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(1, 1, 2, 3), bytes, ImageFormat::Png));
    EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(), bytes, ImageFormat::Png));
    // FromExtension is refused here because the memory form has no file name to take an extension
    // from.
    for (const ImageFormat format : { ImageFormat::FromExtension, ImageFormat::Tif,
             ImageFormat::Exr, ImageFormat::Bpr, ImageFormat::Unknown })
        EXPECT_FALSE(writer.writeImage(Image<std::uint8_t>(1, 1, 1, 3), bytes, format));
    // One vector went through all the calls above, so this shows that a refusal appends nothing.
    EXPECT_TRUE(bytes.empty());

    test::TemporaryFolder folder;
    EXPECT_FALSE(
        writer.writeImage(Image<std::uint8_t>(1, 1, 1, 3), folder / "a.tif", ImageFormat::Tif));
    EXPECT_FALSE(writer.writeImage(
        Image<std::uint8_t>(1, 1, 1, 3), folder / "a.tif", ImageFormat::FromExtension));
    // The format is fine here, but the folder "none" does not exist.
    EXPECT_FALSE(writer.writeImage(
        Image<std::uint8_t>(1, 1, 1, 3), folder / "none" / "a.png", ImageFormat::Png));
    // No refused write may leave a file, neither the target nor a temporary one.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(StbWriter, PngGoesAfterExistingBytesAndIsDeflatedAtLevelNine)
{
    // Ten marker bytes stand in the vector beforehand; the writer must append after them, so the
    // PNG signature is expected at offsets 10 to 17.
    Bytes bytes(10, 0xAB);
    ImageWriterStb writer;
    ASSERT_TRUE(writer.writeImage(Image<std::uint8_t>(4, 4, 1, 3), bytes, ImageFormat::Png));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Bytes(10, 0xAB));
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 18),
        (Bytes { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' }));

    // The zlib header of the image data states the compression level:
    // 0x78 0xDA is deflate at maximum compression.
    const std::string idat = "IDAT";
    const auto at = std::search(bytes.begin(), bytes.end(), idat.begin(), idat.end());
    ASSERT_NE(at, bytes.end());
    // The search result points at the four letters of the chunk name, so the chunk's data begins
    // at index 4.
    EXPECT_EQ(at[4], 0x78);
    EXPECT_EQ(at[5], 0xDA);
}

TEST(StbWriter, PathFormFromExtension)
{
    test::TemporaryFolder folder;
    ImageWriterStb writer;
    const auto image = makeImage<std::uint8_t>(1, 1, 3, { 10, 20, 30 });
    // The upper-case extension must select PNG as the lower-case one would.
    ASSERT_TRUE(writer.writeImage(image, folder / "a.PNG", ImageFormat::FromExtension));
    ImageReaderStb reader;
    ASSERT_TRUE(reader.readFile(folder / "a.PNG"));
    EXPECT_EQ(samplesOf<std::uint8_t>(reader.releaseImage().get()),
        (std::vector<std::uint8_t> { 10, 20, 30 }));
}

TEST(ZlibCompress, LargeInputsSpanSeveralOutputBlocks)
{
    // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so 300000 of
    // them keep the output far above the 65536 bytes required below.
    std::mt19937 random(3);
    std::vector<unsigned char> data(300000);
    for (auto& byte : data)
        byte = static_cast<unsigned char>(random());
    int length = 0;
    unsigned char* compressed
        = detail::compressWithZlib(data.data(), static_cast<int>(data.size()), &length, 1);
    ASSERT_GT(length, 65536);
    std::vector<unsigned char> restored(data.size());
    // uncompress takes the capacity of the buffer in this variable and overwrites it with the
    // restored length.
    uLongf restoredSize = static_cast<uLongf>(restored.size());
    // EXPECT lets the test go on after a mismatch, so the buffer, which the caller owns, is still
    // freed.
    EXPECT_EQ(
        uncompress(restored.data(), &restoredSize, compressed, static_cast<uLong>(length)), Z_OK);
    std::free(compressed);
    EXPECT_EQ(restored, data);
}

} // namespace
} // namespace ov
