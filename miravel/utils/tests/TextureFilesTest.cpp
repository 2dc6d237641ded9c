/*
 * Checks how pictures turn into textures and back: grey polarity, bit depth, channel order,
 * resolution, rounding and the placing of layers. For loading, convert and exiftool make real
 * pictures in a scratch folder, mostly from one short row of grey values, and the texture is
 * compared with values worked out by hand. For saving, a texture is written and loaded again, so
 * those tests rest on the loader being right. Refused operations are checked for what they leave
 * behind, in the texture and in the folder.
 */
#include <miravel/utils/TextureFiles.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

using namespace MIRAVEL::utils;
using MIRAVEL::utils::test::quoted;
using MIRAVEL::utils::test::run;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

/// Writes a plain-text grey map (P2) of one row, the fixture ImageMagick
/// turns into the other formats.
std::filesystem::path writeGreyRow(
    const ScratchFolder& scratch, const std::vector<int>& row, int maximum)
{
    // The name is fixed, so a second call with the same folder replaces the first row. The stream
    // closes on return, before the command that reads the file is run.
    const auto path = scratch / "row.pgm";
    std::ofstream out(path);
    out << "P2\n" << row.size() << " 1\n" << maximum << "\n";
    for (int v : row)
        out << v << " ";
    out << "\n";
    return path;
}

} // namespace

TEST(TextureFiles, MinIsWhiteGreyLoadsInverted)
{
    UTILS_REQUIRE_PROGRAM("convert");
    ScratchFolder scratch;
    const auto tiff = scratch / "white.tif";
    // Stored byte 0 is white in a min-is-white picture.
    ASSERT_TRUE(run("convert " + quoted(writeGreyRow(scratch, { 255, 0 }, 255))
        + " -depth 8 -define tiff:photometric=min-is-white -compress none " + quoted(tiff)));
    Texture<unsigned char> bytes;
    ASSERT_TRUE(loadTextureWithFreeImage(tiff, bytes));
    // The four numbers are width, height, layers and channels.
    ASSERT_EQ(bytes.getDimensions(), (ov::ImageDimensions { 2, 1, 1, 1 }));
    // The row began as 255, 0 and is stored as 0, 255; the loader has to turn it back, or white
    // would come out black.
    EXPECT_EQ(bytes.getData()[0], 255);
    EXPECT_EQ(bytes.getData()[1], 0);
    Texture<float> floats;
    ASSERT_TRUE(loadTextureWithFreeImage(tiff, floats, false));
    EXPECT_EQ(floats.getData()[0], 1.0f);
    EXPECT_EQ(floats.getData()[1], 0.0f);
}

TEST(TextureFiles, BlackAndWhiteLoadsAsFloatOnly)
{
    UTILS_REQUIRE_PROGRAM("convert");
    ScratchFolder scratch;
    const auto png = scratch / "bilevel.png";
    ASSERT_TRUE(run("convert " + quoted(writeGreyRow(scratch, { 0, 255, 0 }, 255))
        + " -type bilevel -depth 1 PNG:" + quoted(png)));
    Texture<float> floats;
    ASSERT_TRUE(loadTextureWithFreeImage(png, floats, false));
    ASSERT_EQ(floats.getDimensions(), (ov::ImageDimensions { 3, 1, 1, 1 }));
    // A set bit has to become exactly 1, not 1/255 as it would if it were taken for a byte value.
    EXPECT_EQ((std::vector<float>(floats.getData(), floats.getData() + 3)),
        (std::vector<float> { 0, 1, 0 }));
    Texture<unsigned char> bytes;
    // One-bit pixels are refused for a byte texture instead of being widened, and the texture
    // stays empty.
    EXPECT_FALSE(loadTextureWithFreeImage(png, bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(TextureFiles, SixteenBitGreyLoadsAsFloatOnly)
{
    UTILS_REQUIRE_PROGRAM("convert");
    ScratchFolder scratch;
    const auto png = scratch / "deep.png";
    // 1000 is no multiple of 257, so a detour through eight bits would show: the nearest such
    // values are 771 and 1028.
    ASSERT_TRUE(run("convert " + quoted(writeGreyRow(scratch, { 1000, 65535, 0 }, 65535))
        + " -depth 16 " + quoted(png)));
    Texture<float> floats;
    ASSERT_TRUE(loadTextureWithFreeImage(png, floats, false));
    ASSERT_EQ(floats.getDimensions(), (ov::ImageDimensions { 3, 1, 1, 1 }));
    EXPECT_EQ(floats.getData()[0], 1000.0f / 65535.0f);
    EXPECT_EQ(floats.getData()[1], 1.0f);
    // Given pixels beforehand, so that the failed load has to clear them.
    Texture<unsigned char> bytes(2, 2, 1, 1);
    EXPECT_FALSE(loadTextureWithFreeImage(png, bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(TextureFiles, ColourPicturesLoadAsRedGreenBlueAlpha)
{
    UTILS_REQUIRE_PROGRAM("convert");
    ScratchFolder scratch;
    const auto png = scratch / "rgba.png";
    // PNG32 forces an alpha channel into the file; its value is 0.4 * 255 = 102.
    ASSERT_TRUE(run("convert -size 2x1 xc:'rgba(10,20,30,0.4)' -depth 8 PNG32:" + quoted(png)));
    Texture<unsigned char> bytes;
    ASSERT_TRUE(loadTextureWithFreeImage(png, bytes));
    ASSERT_EQ(bytes.getChannels(), 4u);
    // Three different colour values reveal a swap of red and blue, which FreeImage keeps in blue,
    // green, red order on little-endian machines.
    EXPECT_EQ((std::vector<int> {
                  bytes.getData()[0], bytes.getData()[1], bytes.getData()[2], bytes.getData()[3] }),
        (std::vector<int> { 10, 20, 30, 102 }));
    Texture<float> floats;
    // Here true drops the alpha channel, leaving three; the half texture below passes false and
    // keeps all four.
    ASSERT_TRUE(loadTextureWithFreeImage(png, floats, true));
    EXPECT_EQ(floats.getChannels(), 3u);
    EXPECT_EQ(floats.getData()[2], 30.0f / 255.0f);
    Texture<Imath::half> halves;
    ASSERT_TRUE(loadTextureWithFreeImage(png, halves, false));
    EXPECT_EQ(halves.getChannels(), 4u);
    // 10/255 has no exact half value, so the expected number is rounded through the same type
    // before comparing.
    EXPECT_EQ(float(halves.getData()[0]), float(Imath::half(10.0f / 255.0f)));
}

TEST(TextureFiles, ResolutionPrefersSoundExifValues)
{
    UTILS_REQUIRE_PROGRAM("convert");
    UTILS_REQUIRE_PROGRAM("exiftool");
    ScratchFolder scratch;
    struct Case {
        const char* exifValue; // written as XResolution and YResolution
        std::uint32_t expected;
    };
    // 72 dpi gives 2835 dots per metre; 1/0 and 0/0 rationals leave the
    // picture's own (JFIF, 300 dpi) value.
    for (const Case c : { Case { "72", 2835 }, Case { "inf", 11811 }, Case { "undef", 11811 } }) {
        SCOPED_TRACE(c.exifValue);
        const auto jpeg = scratch / "dpi.jpg";
        // The picture is made anew for each case, so no EXIF value of the previous one remains.
        // Its own density is 300 / 0.0254, about 11811 dots per metre.
        ASSERT_TRUE(
            run("convert -size 4x4 xc:gray -units PixelsPerInch -density 300 " + quoted(jpeg)));
        ASSERT_TRUE(
            run(std::string(
                    "exiftool -overwrite_original -EXIF:ResolutionUnit=inches -EXIF:XResolution=")
                + c.exifValue + " -EXIF:YResolution=" + c.exifValue + " " + quoted(jpeg)));
        Texture<unsigned char> texture;
        // Zeros that no case expects, so a load that leaves the resolution unset is noticed.
        Resolution resolution { 0, 0 };
        ASSERT_TRUE(loadTextureWithFreeImage(jpeg, texture, &resolution));
        EXPECT_EQ(resolution, (Resolution { c.expected, c.expected }));
    }
}

TEST(TextureFiles, MissingAndForeignFilesFailQuietly)
{
    ScratchFolder scratch;
    std::ofstream(scratch / "noise.png") << "not a picture";
    // A missing file has to empty this texture, not just answer false.
    Texture<float> texture(1, 1, 1, 1);
    EXPECT_FALSE(loadTextureWithFreeImage(scratch / "absent.png", texture, false));
    EXPECT_TRUE(texture.isEmpty());
    EXPECT_FALSE(loadTextureWithFreeImage(scratch / "noise.png", texture, false));
}

TEST(TextureFiles, ForcedEightBitSaveRoundsAndClamps)
{
    ScratchFolder scratch;
    Texture<float> texture(3, 1, 1, 3);
    // Forced to bytes, 0.5 gives 127.5 and is rounded to 128, while -1 and 2 are clamped to 0 and
    // 255.
    const float values[] = { 0.5f, -1.0f, 2.0f };
    for (std::size_t x = 0; x < 3; ++x)
        for (std::size_t c = 0; c < 3; ++c)
            texture(x, 0, 0, c) = values[x];
    const auto png = scratch / "forced.png";
    ASSERT_TRUE(saveFloatTextureWithFreeImage(png, texture, true));
    Texture<unsigned char> loaded;
    ASSERT_TRUE(loadTextureWithFreeImage(png, loaded));
    ASSERT_EQ(loaded.getDimensions(), (ov::ImageDimensions { 3, 1, 1, 3 }));
    // Each pixel has one value in all its channels, so looking at another channel per pixel covers
    // all three with three reads.
    EXPECT_EQ((std::vector<int> { loaded(0, 0, 0, 0), loaded(1, 0, 0, 1), loaded(2, 0, 0, 2) }),
        (std::vector<int> { 128, 0, 255 }));

    // Without forcing, PNG takes 16 bits: truncated, not rounded.
    const auto deep = scratch / "deep.png";
    ASSERT_TRUE(saveFloatTextureWithFreeImage(deep, texture));
    Texture<float> reloaded;
    ASSERT_TRUE(loadTextureWithFreeImage(deep, reloaded, false));
    // 0.5 * 65535 is 32767.5; rounding would have given 32768.
    EXPECT_EQ(reloaded(0, 0, 0, 0), 32767.0f / 65535.0f);
}

TEST(TextureFiles, GreyFloatGoesIntoAllThreeChannelsOfRgbFloatFormats)
{
    ScratchFolder scratch;
    Texture<float> grey(2, 1, 1, 1);
    grey.getData()[0] = 0.25f;
    // A value above 1 shows that the float format is saved without clamping.
    grey.getData()[1] = 3.0f;
    const auto hdr = scratch / "grey.hdr";
    ASSERT_TRUE(saveFloatTextureWithFreeImage(hdr, grey));
    Texture<float> loaded;
    ASSERT_TRUE(loadTextureWithFreeImage(hdr, loaded, false));
    ASSERT_EQ(loaded.getChannels(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        // Radiance pictures keep short mantissas with a shared exponent, so values are compared
        // with a tolerance.
        EXPECT_NEAR(loaded(0, 0, 0, c), 0.25f, 1e-2f);
        EXPECT_NEAR(loaded(1, 0, 0, c), 3.0f, 1e-1f);
    }
}

TEST(TextureFiles, LayersAreStackedTopDown)
{
    ScratchFolder scratch;
    Texture<unsigned char> layers(4, 4, 2, 1);
    // The largest of the 32 values is 31 * 7 = 217, so none wraps around in a byte and each texel
    // is distinct.
    for (std::size_t i = 0; i < layers.getElementCount(); ++i)
        layers.getData()[i] = static_cast<unsigned char>(i * 7);
    const auto png = scratch / "layers.png";
    ASSERT_TRUE(saveTextureWithFreeImage(png, layers));
    Texture<unsigned char> loaded;
    ASSERT_TRUE(loadTextureWithFreeImage(png, loaded));
    ASSERT_EQ(loaded.getDimensions(), (ov::ImageDimensions { 4, 8, 1, 1 }));
    // Two layers of 4 x 4 become one picture of 4 x 8. The second layer's rows follow the first's
    // in both textures, so one run over all 32 values compares them.
    EXPECT_TRUE(std::equal(loaded.getData(), loaded.getData() + 32, layers.getData()));
}

TEST(TextureFiles, RefusedSavesTouchNoFile)
{
    ScratchFolder scratch;
    Texture<float> twoChannels(2, 2, 1, 2);
    const auto png = scratch / "two.png";
    // An unsupported channel count throws, whereas an unknown extension or a missing folder, tried
    // below, only answers false.
    try {
        saveFloatTextureWithFreeImage(png, twoChannels);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unsupported channel count for FreeImage");
    }
    Texture<unsigned char> twoByteChannels(2, 2, 1, 2);
    EXPECT_THROW(saveTextureWithFreeImage(png, twoByteChannels), std::runtime_error);
    EXPECT_FALSE(
        saveTextureWithFreeImage(scratch / "unknown.xyz", Texture<unsigned char>(1, 1, 1, 1)));
    EXPECT_FALSE(saveTextureWithFreeImage(
        scratch / "no-folder" / "x.png", Texture<unsigned char>(1, 1, 1, 1)));
    // Holds for temporary files too: a refused save may leave neither the picture nor a partial
    // one.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

    // A save that replaces a file leaves no temporary behind.
    const auto kept = scratch / "kept.png";
    ASSERT_TRUE(saveTextureWithFreeImage(kept, Texture<unsigned char>(1, 1, 1, 1)));
    ASSERT_TRUE(saveTextureWithFreeImage(kept, Texture<unsigned char>(2, 1, 1, 3)));
    // Saving over an existing picture must end with that single entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
}
