// Faults that damaged and crafted inputs found in the stb path, each with
// the small file that shows it.

#include <ov/base/Error.h>
#include <ov/image/Image.h>
#include <ov/imageio/ImageFileError.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterStb.h>

#include "PngTestFiles.h"
#include "StbTestFiles.h"
#include "TestBytes.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace ov {
namespace {

using test::Bytes;
using test::samplesOf;

// Encodes a small valid JPEG whose header the size tests can alter. The samples wrap at 256, which
// gives the encoder a varied pattern.
Bytes jpegOf16x16()
{
    Image<std::uint8_t> image(16, 16, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint8_t>(i * 13);
    Bytes jpeg;
    ImageWriterStb().writeImage(image, jpeg, ImageFormat::Jpg);
    return jpeg;
}

/// Replaces the height and width of a JPEG's frame header.
Bytes withJpegSize(Bytes jpeg, std::uint32_t width, std::uint32_t height)
{
    // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow, so the
    // height is at offsets 5 and 6 and the width at 7 and 8, high byte first.
    const Bytes sof { 0xFF, 0xC0 };
    const auto frame = std::search(jpeg.begin(), jpeg.end(), sof.begin(), sof.end());
    EXPECT_NE(frame, jpeg.end());
    frame[5] = static_cast<std::uint8_t>(height >> 8);
    frame[6] = static_cast<std::uint8_t>(height);
    frame[7] = static_cast<std::uint8_t>(width >> 8);
    frame[8] = static_cast<std::uint8_t>(width);
    return jpeg;
}

/// Replaces the width and height of a PNG's header chunk (its checksum is
/// not checked by the decoder).
Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // The size follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, so the
    // width starts at 16 and the height at 20. Both are big-endian: 20000 is stored as 00 00 4E
    // 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

// The failure is the beginning of the expected text, so a case may leave out its later details.
struct RefusedCase {
    const char* what;
    Bytes bytes;
    std::string failure;
};

// A refusal means three things together: the read returns false without throwing, no image is left
// to release, and the failure text starts as expected.
void expectRefused(const RefusedCase& c)
{
    ImageReaderStb reader;
    EXPECT_FALSE(reader.readMemory(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(reader.releaseImage(), nullptr) << c.what;
    EXPECT_EQ(reader.getFailureText().rfind(c.failure, 0), 0u)
        << c.what << ": " << reader.getFailureText();
}

TEST(StbFaults, HandMadeFilesOfEveryFormatRead)
{
    // These are the valid counterparts of the damaged files below, so that the checks cannot pass
    // by refusing a whole format. A BMP row of 2 pixels is 6 bytes padded to 8, hence 16 bytes for
    // 2 rows. In the TGA run, 0x80 marks a repeat and the low bits hold the count less one, so 4
    // bytes give 100 pixels.
    const struct {
        const char* what;
        Bytes bytes;
        ImageDimensions dimensions;
    } cases[] = {
        { "BMP", test::makeBmp(2, 2, Bytes(16, 0x40)), { 2, 2, 1, 3 } },
        { "BMP, rows top first", test::makeBmp(2, static_cast<std::uint32_t>(-2), Bytes(16, 0x40)),
            { 2, 2, 1, 3 } },
        { "PNM", test::makePnm("P5\n3 2\n255\n", Bytes(6, 9)), { 3, 2, 1, 1 } },
        { "PNM, numbers with leading zeros",
            test::makePnm("P6 0000000002 # comment\n1 255\n", Bytes(6, 9)), { 2, 1, 1, 3 } },
        { "TGA", test::makeTga(2, 2, 1, Bytes(6, 5)), { 2, 1, 1, 3 } },
        { "TGA, run lengths", test::makeTga(10, 100, 1, { 0x80 + 99, 1, 2, 3 }), { 100, 1, 1, 3 } },
        { "GIF", test::makeGif(1, 1), { 1, 1, 1, 4 } },
        { "PSD", test::makePsd(2, 2, 0, Bytes(12, 200)), { 2, 2, 1, 4 } },
        { "Softimage PIC", test::makePic(2, 1, Bytes(6, 77)), { 2, 1, 1, 3 } },
    };
    for (const auto& c : cases) {
        // A new reader for each case keeps state from one format out of the next.
        ImageReaderStb reader;
        ASSERT_TRUE(reader.readMemory(c.bytes.data(), c.bytes.size()))
            << c.what << ": " << reader.getFailureText();
        EXPECT_EQ(reader.releaseImage()->getDimensions(), c.dimensions) << c.what;
    }
}

TEST(StbFaults, HeaderFieldsTheDecoderOverflowsOnAreRefused)
{
    // stb negates the height (-2^31 has no positive) and sums PNM numbers
    // in an int.
    expectRefused({ "BMP height -2^31", test::makeBmp(1, 0x80000000u, Bytes(8, 0)),
        "BMP height -2147483648 is out of range" });
    // 1234567890 would still fit in an int, but the rule goes by digits, and ten are refused.
    // Leading zeros do not count towards them: the test above reads 0000000002 as 2.
    expectRefused({ "PNM width of ten digits", test::makePnm("P5 1234567890 1 255\n", Bytes(8, 0)),
        "PNM header holds a number of ten or more digits" });
    expectRefused(
        { "PNM largest value of eleven digits", test::makePnm("P6 1 1 99999999999\n", Bytes(8, 0)),
            "PNM header holds a number of ten or more digits" });
}

TEST(StbFaults, PicDataTheDecoderFailsOnOnceItKnowsTheChannelsIsRefused)
{
    // stb then converts a null image from 4 to 3 channels (a crash), or
    // reads a channel count it never set.
    Bytes badPacket = test::makePic(3, 2, Bytes(18, 0x4D));
    // The 104-byte file header is followed by the channel packet, whose second byte is the sample
    // size.
    badPacket[105] = 16; // bits per sample
    const std::string failure = "Softimage PIC data ends early or holds a malformed packet";
    // 3 x 2 pixels of 3 channels need 18 bytes, so 17 end inside the last pixel.
    expectRefused({ "pixels one byte short", test::makePic(3, 2, Bytes(17, 0x4D)), failure });
    expectRefused({ "16-bit packet", badPacket, failure });
    // The same file without damage must still read, which ties the refusals above to the one
    // change in each.
    const Bytes complete = test::makePic(3, 2, Bytes(18, 0x4D));
    ImageReaderStb reader;
    EXPECT_TRUE(reader.readMemory(complete.data(), complete.size())) << reader.getFailureText();
}

TEST(StbFaults, DeclaredPixelsMustBeInTheFileOrWithinTheLargestExpansion)
{
    // The 54 header bytes are part of the 8192, so the file is exactly 8 KB while its header
    // declares 8192 x 32768 x 3 bytes.
    Bytes bomb = test::makeBmp(8192, 32768, Bytes(8192 - 54, 0)); // 8 KB, 768 MB of pixels
    const Bytes png = test::makePng(1, 1, test::PngColour::Rgb, 8, { 1, 2, 3 });
    // Uncompressed formats are measured against the exact size: the 2 x 3 BMP needs 3 rows of 8
    // bytes and has 16, and the 2 x 1 PNM needs 4 bytes and has 3. Compressed ones are measured
    // against the most their data could expand to. The 100 TGA bytes hold 25 runs of at most 128
    // pixels, or 3200, far fewer than 60000 x 60000.
    const RefusedCase cases[] = {
        { "62-byte BMP", test::makeBmp(2048, 2048, Bytes(8, 0)),
            "BMP image of 2048 x 2048 pixels needs more data than the 62 bytes of the file" },
        { "8 KB BMP", bomb, "BMP image of 8192 x 32768 pixels needs more data" },
        { "BMP short of one row", test::makeBmp(2, 3, Bytes(16, 0)), "BMP image of 2 x 3 pixels" },
        { "PNM", test::makePnm("P5 1000 1000 255\n", Bytes(10, 0)), "PNM image of 1000 x 1000" },
        { "16-bit PNM short of one byte", test::makePnm("P5 2 1 65535\n", Bytes(3, 0)),
            "PNM image of 2 x 1" },
        { "TGA", test::makeTga(2, 1000, 1000, Bytes(10, 0)), "TGA image of 1000 x 1000" },
        { "TGA run lengths", test::makeTga(10, 60000, 60000, Bytes(100, 0xFF)),
            "TGA image of 60000 x 60000" },
        { "PSD", test::makePsd(1000, 1000, 0, Bytes(12, 0)), "PSD image of 1000 x 1000" },
        { "PSD run lengths", test::makePsd(100000, 100000, 1, Bytes(100, 0)),
            "PSD image of 100000 x 100000" },
        { "Softimage PIC", test::makePic(60000, 60000, Bytes(12, 0)),
            "Softimage PIC image of 60000 x 60000" },
        { "GIF", test::makeGif(65535, 65535), "GIF image of 65535 x 65535" },
        { "PNG", withPngSize(png, 20000, 20000), "PNG image of 20000 x 20000" },
        { "JPEG", withJpegSize(jpegOf16x16(), 16000, 16000), "JPEG image of 16000 x 16000" },
    };
    for (const RefusedCase& c : cases)
        expectRefused(c);
}

TEST(StbFaults, SixteenBitPnmSamplesReadAsStored)
{
    // PNM stores the most significant byte first.
    const Bytes grey = test::makePnm("P5 2 1 1023\n", { 0x00, 0x01, 0x03, 0xFF });
    // 0x00FF and 0xFF00 are each other's byte swap, so a wrong byte order or a sample read twice
    // would show.
    const Bytes rgb = test::makePnm("P6 1 1 65535\n", { 0x12, 0x34, 0x00, 0xFF, 0xFF, 0x00 });
    ImageReaderStb reader;
    ASSERT_TRUE(reader.readMemory(grey.data(), grey.size()));
    // The largest value of 1023 does not rescale the samples: 03 FF reads as 1023 and is not
    // stretched to 65535.
    EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()),
        (std::vector<std::uint16_t> { 1, 1023 }));
    ASSERT_TRUE(reader.readMemory(rgb.data(), rgb.size()));
    EXPECT_EQ(samplesOf<std::uint16_t>(reader.releaseImage().get()),
        (std::vector<std::uint16_t> { 0x1234, 0x00FF, 0xFF00 }));
}

// The three ways a read can end: with an image, with a false return, or with an exception.
enum class Outcome { Image, False, Thrown };

// Fills the text only when the read throws; otherwise the caller's string is left as it was. An
// exception of another type is not caught here and fails the test.
Outcome readOutcome(ImageReaderStb& reader, const std::function<bool()>& read, std::string& text)
{
    try {
        if (!read())
            return Outcome::False;
        // Taking the image out leaves none in the reader before its next read.
        reader.releaseImage();
        return Outcome::Image;
    } catch (const ImageFileReadError& e) {
        text = e.what();
        return Outcome::Thrown;
    }
}

TEST(StbFaults, FileAndMemoryReadsGiveTheSameAnswer)
{
    test::TemporaryFolder folder;
    // The name has no extension, so the file read has nothing but the content to go by, just like
    // the memory read.
    const auto path = folder / "input";
    const struct {
        const char* what;
        Bytes bytes;
        Outcome outcome;
    } cases[] = {
        { "valid PNG", test::makePng(1, 1, test::PngColour::Grey, 8, { 7 }), Outcome::Image },
        { "chunk past the end", test::makePngWithChunkPastTheEnd(), Outcome::Thrown },
        { "BMP short of its pixels", test::makeBmp(4, 4, Bytes(20, 0)), Outcome::False },
        { "no image", Bytes(100, 0x55), Outcome::False },
    };
    for (const auto& c : cases) {
        test::writeFileBytes(path, c.bytes);
        // One reader serves both reads of a case, so a refusal or exception in the first must not
        // affect the second.
        ImageReaderStb reader;
        std::string memoryText;
        std::string fileText;
        EXPECT_EQ(readOutcome(
                      reader, [&] { return reader.readMemory(c.bytes.data(), c.bytes.size()); },
                      memoryText),
            c.outcome)
            << c.what;
        EXPECT_EQ(readOutcome(
                      reader, [&] { return reader.readFile(path); }, fileText),
            c.outcome)
            << c.what;
        // The messages differ in their last word, which names the source that ran out.
        if (c.outcome == Outcome::Thrown) {
            EXPECT_EQ(memoryText, "unexpected end of data");
            EXPECT_EQ(fileText, "unexpected end of file");
        }
    }
}

TEST(StbFaults, EndOfDataIsAnImageFileError)
{
    const Bytes bytes = test::makePngWithChunkPastTheEnd();
    ImageReaderStb reader;
    // EXPECT_THROW accepts derived classes, so the three reads show that callers may catch the
    // error at any of these levels. They also show that a reader which has thrown can be used
    // again with the same result.
    EXPECT_THROW(reader.readMemory(bytes.data(), bytes.size()), ImageFileError);
    EXPECT_THROW(reader.readMemory(bytes.data(), bytes.size()), Error);
    EXPECT_THROW(reader.readMemory(bytes.data(), bytes.size()), std::runtime_error);
    // The text stays available from the reader after the exception has been handled.
    EXPECT_EQ(reader.getFailureText(), "unexpected end of data");
}

TEST(StbFaults, HdrWriterWritesNegativeSamplesAsZero)
{
    // RGBE shares one exponent per pixel and has no sign.
    const Image<float> image
        = test::makeImage<float>(2, 1, 3, { -0.01f, 1.0f, 0.5f, 0.25f, -3.0f, 0.5f });
    Bytes hdr;
    ASSERT_TRUE(ImageWriterStb().writeImage(image, hdr, ImageFormat::Hdr));
    ImageReaderStb reader;
    ASSERT_TRUE(reader.readMemory(hdr.data(), hdr.size()));
    // The positive samples are powers of two, which RGBE stores without rounding, so they can be
    // compared exactly. The negative ones become 0 without disturbing the other channels of their
    // pixel.
    EXPECT_EQ(samplesOf<float>(reader.releaseImage().get()),
        (std::vector<float> { 0.0f, 1.0f, 0.5f, 0.25f, 0.0f, 0.5f }));
}

} // namespace
} // namespace ov
