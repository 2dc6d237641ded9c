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
                    header.insert("chromaticities", Imf::ChromaticitiesAttribute(chromaticities));
                }),
            typeid(ImageReaderOpenEXR) },
    };
    for (const auto& c : cases) {
        // The name plays no part: every file is called image.png.
        test::writeFileBytes(folder / "image.png", c.bytes);
        for (const auto& reader : { getImageReaderFor(folder / "image.png"),
                 getImageReaderFor(c.bytes.data(), c.bytes.size()) }) {
            ASSERT_NE(reader, nullptr) << c.name;
            EXPECT_EQ(typeid(*reader), c.reader) << c.name;
            EXPECT_NE(reader->releaseImage(), nullptr) << c.name;
        }
    }

    const auto exr = getImageReaderFor(cases[2].bytes.data(), cases[2].bytes.size());
    ASSERT_TRUE(exr->getPrimaries());
    EXPECT_EQ((*exr->getPrimaries())[0],
        (ImageReader::Chromaticity { chromaticities.red.x, chromaticities.red.y }));
}

TEST(ImageIO, BprArrivesAsNormalisedFloat)
{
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
    EXPECT_EQ(readImage(folder.path()), nullptr);

    Bytes png = test::makePng(4, 4, test::PngColour::Rgb, 8, Bytes(48, 7));
    for (const Bytes& bytes :
        { Bytes {}, Bytes(100, 0x34), Bytes(png.begin(), png.begin() + 40) }) {
        EXPECT_EQ(getImageReaderFor(bytes.data(), bytes.size()), nullptr);
        EXPECT_EQ(readImage(bytes.data(), bytes.size()), nullptr);
    }
}

TEST(ImageIO, WritingPicksTheWriterOfTheFormat)
{
    test::TemporaryFolder folder;
    Image<float> image(4, 3, 1, 3);
    image.getData()[0] = 1.0f;

    ASSERT_TRUE(writeImage(image, folder / "out.png", ImageFormat::FromExtension));
    EXPECT_EQ(test::readFileBytes(folder / "out.png")[1], 'P');
    ASSERT_TRUE(writeImage(image, folder / "out.bpr", ImageFormat::FromExtension));
    EXPECT_EQ(test::readFileBytes(folder / "out.bpr")[0], 0x34);
    ASSERT_TRUE(writeImage(image, folder / "out.exr", ImageFormat::FromExtension));
    EXPECT_NE(dynamic_cast<const Image<float>*>(readImage(folder / "out.exr").get()), nullptr);

    EXPECT_FALSE(writeImage(image, folder / "out.tif", ImageFormat::Tif));
    EXPECT_FALSE(writeImage(image, folder / "out.tif", ImageFormat::FromExtension));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.tif"));

    Bytes bytes { 1, 2, 3 };
    ASSERT_TRUE(writeImage(image, bytes, ImageFormat::Exr));
    detail::MemoryImfIStream stream(bytes.data(), bytes.size());
    EXPECT_EQ(Imf::InputFile(stream).header().compression(), Imf::ZIP_COMPRESSION);
    EXPECT_FALSE(writeImage(image, bytes, ImageFormat::FromExtension));
}

TEST(ImageIO, EmptyImagesAreNeverWritten)
{
    test::TemporaryFolder folder;
    for (int format = 0; format <= 13; ++format) {
        Bytes bytes;
        EXPECT_FALSE(writeImage(Image<float>(), bytes, static_cast<ImageFormat>(format))) << format;
        EXPECT_FALSE(
            writeImage(Image<float>(), folder / "x.png", static_cast<ImageFormat>(format)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
} // namespace ov
