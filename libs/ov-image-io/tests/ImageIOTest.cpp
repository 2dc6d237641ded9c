/*
 * Tests the entry points that read and write images without the caller naming a reader or writer
 * class. Reading probes the content with the stb, BPR and OpenEXR readers in that order, and when
 * none succeeds their messages are joined into one failure text. Writing goes by the format given,
 * or by the file name when the format is FromExtension. Most tests build their input in memory and
 * run it through both the file and the memory overloads, which must agree.
 */
#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>
#include <ov/imageio/ImageReaderBPR.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterBPR.h>

#include "ExrStreams.h"
#include "ExrTestFiles.h"
#include "PngTestFiles.h"
#include "TestBytes.h"

#include <ImfChromaticitiesAttribute.h>
#include <ImfInputFile.h>

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::ByteBuilder;
using test::Bytes;

// Each case pairs the bytes of a tiny file with the reader class that must take it.
TEST(ImageIO, TheContentChoosesTheReader)
{
    test::TemporaryFolder folder;
    const Imf::Chromaticities chromaticities;
    const struct {
        const char* name;
        Bytes bytes;
        const std::type_info& reader;
    } cases[] = {
        { "png", test::makePng(1, 1, test::PngColour::Rgb, 8, { 1, 2, 3 }),
            typeid(ImageReaderStb) },
        { "bpr",
            ByteBuilder()
                .u32(0x34343434)
                .u32(1)
                .u32(1)
                .u32(1)
                .u32(8)
                .u32(3)
                .u32(0)
                .u32(0)
                .u32(8)
                .bytes({ 51 })
                .build(),
            typeid(ImageReaderBPR) },
        { "exr",
            test::writeExrFile({ { "Y", Imf::HALF } }, Imath::Box2i({ 0, 0 }, { 1, 1 }),
                [&](Imf::Header& header) {
                    // A non-default attribute lets the end of the test check that primaries pass
                    // through the chosen reader.
                    header.insert("chromaticities", Imf::ChromaticitiesAttribute(chromaticities));
                }),
            typeid(ImageReaderOpenEXR) },
    };
    for (const auto& c : cases) {
        // The name plays no part: every file is called image.png.
        test::writeFileBytes(folder / "image.png", c.bytes);
        // Both readers are made before the loop body runs, one from the file and one from the same
        // bytes in memory.
        for (const auto& reader : { getImageReaderFor(folder / "image.png"),
                 getImageReaderFor(c.bytes.data(), c.bytes.size()) }) {
            // This has to stop the test, since typeid on a dereferenced null pointer throws.
            ASSERT_NE(reader, nullptr) << c.name;
            // Dereferencing makes typeid report the class of the object itself, not the declared
            // pointer type.
            EXPECT_EQ(typeid(*reader), c.reader) << c.name;
            EXPECT_NE(reader->releaseImage(), nullptr) << c.name;
        }
    }

    // Index 2 is the exr case, so a case added before it would shift this lookup. The first
    // primary is red.
    const auto exr = getImageReaderFor(cases[2].bytes.data(), cases[2].bytes.size());
    ASSERT_TRUE(exr->getPrimaries());
    EXPECT_EQ((*exr->getPrimaries())[0],
        (ImageReader::Chromaticity { chromaticities.red.x, chromaticities.red.y }));
}

TEST(ImageIO, BprArrivesAsNormalisedFloat)
{
    // Stored bytes are divided by 255, so 51 becomes 0.2. The third sample is never set and is
    // expected to be zero.
    Image<std::uint8_t> image(3, 1, 1, 1);
    image.getData()[0] = 255;
    image.getData()[1] = 51;
    Bytes bytes;
    ImageWriterBPR().writeImage(image, bytes, ImageFormat::Bpr);
    const auto read = readImage(bytes.data(), bytes.size());
    const auto* floats = dynamic_cast<const Image<float>*>(read.get());
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->getData()[0], 1.0f);
    EXPECT_EQ(floats->getData()[1], 0.2f);
    EXPECT_EQ(floats->getData()[2], 0.0f);
}

TEST(ImageIO, UnreadableDataGivesNothing)
{
    test::TemporaryFolder folder;
    EXPECT_EQ(getImageReaderFor(folder / "missing.png"), nullptr);
    EXPECT_EQ(readImage(folder / "missing.png"), nullptr);
    // A folder exists but is not a file, and must give null as a missing file does.
    EXPECT_EQ(readImage(folder.path()), nullptr);

    // The 48 sample bytes are 4 x 4 pixels of 3 channels. Cutting at 40 bytes keeps the 8-byte
    // signature and the 25-byte IHDR chunk, and ends inside the header of the IDAT chunk. The 0x34
    // bytes begin like a BPR file but have no valid header after that.
    Bytes png = test::makePng(4, 4, test::PngColour::Rgb, 8, Bytes(48, 7));
    for (const Bytes& bytes :
        { Bytes {}, Bytes(100, 0x34), Bytes(png.begin(), png.begin() + 40) }) {
        EXPECT_EQ(getImageReaderFor(bytes.data(), bytes.size()), nullptr);
        EXPECT_EQ(readImage(bytes.data(), bytes.size()), nullptr);
    }
}

TEST(ImageIO, ATruncatedFileGivesItsReadersFailureText)
{
    // A BPR row is 16 x 3 samples of 2 bytes, or 96 bytes. Three quarters of the 12 rows would be
    // 9, but the header takes its share, so 8 rows are whole and scanline 8, counted from 0, is
    // the first to fail. ZIP compression in OpenEXR packs up to 16 rows in a chunk, so the 12 rows
    // make the single chunk that the cut destroys.
    Image<std::uint16_t> image(16, 12, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint16_t>(i * 977);
    const struct {
        ImageFormat format;
        const char* failure; // the part of the text that its reader gives
    } cases[] = {
        { ImageFormat::Png, "stb: stb_image cannot decode the data: " },
        { ImageFormat::Bmp, "stb: BMP image of 16 x 12 pixels needs more data than the" },
        { ImageFormat::Hdr, "stb: Radiance HDR pixel data ends early" },
        { ImageFormat::Bpr,
            "BPR: Read error in scanline 8: failed to read 96 bytes of scanline 8" },
        { ImageFormat::Exr, "OpenEXR: OpenEXR image needs 1 chunks, but its data holds 0" },
    };
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        // The extension already includes its dot, giving names such as cut.png.
        const std::string name = "cut" + getExtensionForFormat(c.format);
        Bytes bytes;
        ASSERT_TRUE(writeImage(image, bytes, c.format)) << name;
        bytes.resize(bytes.size() * 3 / 4);
        test::writeFileBytes(folder / name, bytes);

        EXPECT_EQ(readImage(folder / name), nullptr) << name;
        // The text has to be copied before the next read replaces it.
        const std::string fromFile = getLastImageReadFailure();
        EXPECT_NE(fromFile.find(c.failure), std::string::npos) << name << ": " << fromFile;
        EXPECT_EQ(getImageReaderFor(bytes.data(), bytes.size()), nullptr) << name;
        const std::string fromMemory = getLastImageReadFailure();
        EXPECT_NE(fromMemory.find(c.failure), std::string::npos) << name << ": " << fromMemory;
    }

    // Every reader is named, in probing order; a successful read clears it.
    EXPECT_EQ(readImage(folder / "missing.png"), nullptr);
    const std::string missing = getLastImageReadFailure();
    // With a start position of 0, rfind can match only at the beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(missing.rfind("stb: Cannot open file ", 0), 0u) << missing;
    EXPECT_NE(missing.find("; BPR: Failed to open "), std::string::npos) << missing;
    EXPECT_NE(missing.find("; OpenEXR: Cannot open file "), std::string::npos) << missing;
    const Bytes png = test::makePng(1, 1, test::PngColour::Grey, 8, { 1 });
    EXPECT_NE(readImage(png.data(), png.size()), nullptr);
    EXPECT_EQ(getLastImageReadFailure(), "");
}

TEST(ImageIO, WritingPicksTheWriterOfTheFormat)
{
    test::TemporaryFolder folder;
    Image<float> image(4, 3, 1, 3);
    image.getData()[0] = 1.0f;

    ASSERT_TRUE(writeImage(image, folder / "out.png", ImageFormat::FromExtension));
    // Byte 0 of the PNG signature is 0x89 and the letters PNG follow it.
    EXPECT_EQ(test::readFileBytes(folder / "out.png")[1], 'P');
    ASSERT_TRUE(writeImage(image, folder / "out.bpr", ImageFormat::FromExtension));
    EXPECT_EQ(test::readFileBytes(folder / "out.bpr")[0], 0x34);
    ASSERT_TRUE(writeImage(image, folder / "out.exr", ImageFormat::FromExtension));
    EXPECT_NE(dynamic_cast<const Image<float>*>(readImage(folder / "out.exr").get()), nullptr);

    // No writer takes TIFF, whether it is named directly or found from the extension, and the
    // refusal must not leave a file behind.
    EXPECT_FALSE(writeImage(image, folder / "out.tif", ImageFormat::Tif));
    EXPECT_FALSE(writeImage(image, folder / "out.tif", ImageFormat::FromExtension));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.tif"));

    // The old content must be replaced: if the file were appended after these three bytes, opening
    // it as OpenEXR below would throw.
    Bytes bytes { 1, 2, 3 };
    ASSERT_TRUE(writeImage(image, bytes, ImageFormat::Exr));
    detail::MemoryImfIStream stream(bytes.data(), bytes.size());
    EXPECT_EQ(Imf::InputFile(stream).header().compression(), Imf::ZIP_COMPRESSION);
    // A memory target has no file name from which to take the format.
    EXPECT_FALSE(writeImage(image, bytes, ImageFormat::FromExtension));
}

TEST(ImageIO, EmptyImagesAreNeverWritten)
{
    test::TemporaryFolder folder;
    // The range also covers values that have no extension and formats that cannot be written.
    for (int format = 0; format <= 13; ++format) {
        Bytes bytes;
        EXPECT_FALSE(writeImage(Image<float>(), bytes, static_cast<ImageFormat>(format))) << format;
        EXPECT_FALSE(
            writeImage(Image<float>(), folder / "x.png", static_cast<ImageFormat>(format)));
    }
    // Checked once at the end, this covers the file attempts of all 14 formats.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace ov
