/*
 * Pins down the arithmetic of textures: bilinear sampling, box reduction, resizing, flipping,
 * conversion to float and the uniformity test. Small textures are built from rows of numbers, and
 * results are compared as flat lists in storage order, so a wrong value and a wrong position both
 * show. Reductions are checked in three ways: against averages worked out by hand, against a
 * resize done by a Python script, and by comparing two ways through the same method.
 */
#include <miravel/utils/Texture.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <vector>

using MIRAVEL::utils::resampleImageBilinear;
using MIRAVEL::utils::Texture;

namespace {

/// A one-channel texture from rows of values.
Texture<float> fromRows(const std::vector<std::vector<float>>& rows, std::size_t depth = 1)
{
    // The rows of all layers come one after another, so six rows with a depth of 2 make two layers
    // of three. There must be at least one row, each as long as the first, and their number must
    // divide by depth; otherwise the values do not fit the texture.
    Texture<float> texture(rows[0].size(), rows.size() / depth, depth, 1);
    std::size_t i = 0;
    for (const auto& row : rows)
        for (float v : row)
            texture.getData()[i++] = v;
    return texture;
}

std::vector<float> values(const Texture<float>& texture)
{
    return { texture.getData(), texture.getData() + texture.getElementCount() };
}

} // namespace

TEST(TextureSampling, WrapBlendsAcrossTheEdgeAndClampStopsThere)
{
    const Texture<float> row = fromRows({ { 10, 20, 30, 40 } });
    float out = -1;
    // Texel i sits at coordinate i, so -0.25 lies a quarter of the way from the first texel to its
    // left neighbour. Wrapping makes that neighbour the 40 at the far end, giving 17.5; clamping
    // repeats the 10.
    row.sampleBilinear(-0.25f, 0, &out, true, false, 1, 0);
    EXPECT_FLOAT_EQ(out, 0.25f * 40 + 0.75f * 10);
    row.sampleBilinear(-0.25f, 0, &out, false, false, 1, 0);
    EXPECT_FLOAT_EQ(out, 10);
    row.sampleBilinear(3.5f, 0, &out, false, false, 1, 0);
    EXPECT_FLOAT_EQ(out, 40);
    row.sampleBilinear(7.0f, 0, &out, false, false, 1, 0);
    EXPECT_FLOAT_EQ(out, 40);
    row.sampleBilinear(1.5f, 0, &out, false, false, 1, 0);
    EXPECT_FLOAT_EQ(out, 25);
}

TEST(TextureSampling, ChannelLimitLeavesTheRestUntouched)
{
    // Channels are interleaved: channel 0 holds 0, 4, 8 and 12, and the centre of the four pixels
    // averages them to 6.
    Texture<float> texture(2, 2, 1, 4);
    for (std::size_t i = 0; i < texture.getElementCount(); ++i)
        texture.getData()[i] = static_cast<float>(i);
    float out[4] = { -1, -1, -1, -1 };
    texture.sampleBilinear(0.5f, 0.5f, out, false, false, 2, 0);
    EXPECT_FLOAT_EQ(out[0], (0 + 4 + 8 + 12) / 4.0f);
    EXPECT_FLOAT_EQ(out[1], (1 + 5 + 9 + 13) / 4.0f);
    EXPECT_EQ(out[2], -1);
    EXPECT_EQ(out[3], -1);
}

TEST(TextureBox, ReductionsAverageTheirFootprints)
{
    const Texture<float> three = fromRows({ { 1, 2, 4 } });
    Texture<float> two;
    // Each target texel covers 1.5 source texels, so the middle one counts half on either side: (1
    // + 1) / 1.5 and (1 + 4) / 1.5.
    three.downsampleBox(2, 1, two);
    EXPECT_EQ(values(two), (std::vector<float> { (1 + 0.5f * 2) / 1.5f, (0.5f * 2 + 4) / 1.5f }));

    const Texture<float> square
        = fromRows({ { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 }, { 13, 14, 15, 16 } });
    Texture<float> halved;
    square.downsampleBox(2, 2, halved);
    EXPECT_EQ(values(halved), (std::vector<float> { 3.5f, 5.5f, 11.5f, 13.5f }));

    // A larger extent tiles the source: the 2 x 2 block averages repeat.
    const std::size_t extent[2] = { 8, 8 };
    Texture<float> tiled;
    // A footprint is 8 / 4 = 2 texels wide and high; past the fourth column or row the source
    // starts again.
    square.downsampleBox(4, 4, tiled, nullptr, extent);
    EXPECT_EQ(values(tiled),
        (std::vector<float> { 3.5f, 5.5f, 3.5f, 5.5f, 11.5f, 13.5f, 11.5f, 13.5f, 3.5f, 5.5f, 3.5f,
            5.5f, 11.5f, 13.5f, 11.5f, 13.5f }));

    // Weights zero over a whole footprint give a zero texel.
    const Texture<float> weights
        = fromRows({ { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } });
    Texture<float> weighted;
    // The upper left footprint has a weight sum of zero and must not become 0/0, which would be
    // NaN. The other footprints have equal weights and keep their plain averages.
    square.downsampleBox(2, 2, weighted, &weights);
    EXPECT_EQ(values(weighted), (std::vector<float> { 0, 5.5f, 11.5f, 13.5f }));

    Texture<float> none;
    square.downsampleBox(0, 2, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(TextureBox, NonIntegerReductionsMatchAReferenceAreaResize)
{
    UTILS_REQUIRE_PROGRAM("/usr/bin/python3");
    if (!MIRAVEL::utils::test::run("/usr/bin/python3 -c 'import cv2'"))
        GTEST_SKIP() << "python3-opencv is not installed";
    MIRAVEL::utils::test::ScratchFolder scratch;
    Texture<float> source(13, 7, 1, 3);
    for (std::size_t i = 0; i < source.getElementCount(); ++i)
        source.getData()[i] = static_cast<float>((i * 37) % 101) / 7.0f;
    {
        // The enclosing block closes the stream before the command reads the file.
        std::ofstream out(scratch / "in.raw", std::ios::binary);
        // Height comes before width here, the reverse of the texture's constructor. The header is
        // written as floats, like the pixels after it.
        const float header[3] = { 7, 13, 3 };
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(source.getData()),
            static_cast<std::streamsize>(source.getElementCount() * sizeof(float)));
    }
    struct Case {
        std::size_t width, height;
    };
    // 13 and 7 are prime, so none of these sizes divides the source evenly and each reduction has
    // to split texels between footprints.
    const Case sizes[] = { { 5, 3 }, { 9, 4 }, { 6, 6 }, { 12, 2 } };
    std::string command = "/usr/bin/python3 " UTILS_TEST_SOURCE_DIR "/tools/area_resize.py "
        + MIRAVEL::utils::test::quoted(scratch / "in.raw") + " "
        + MIRAVEL::utils::test::quoted(scratch / "out_");
    for (const Case size : sizes)
        command += " " + std::to_string(size.width) + "x" + std::to_string(size.height);
    ASSERT_TRUE(MIRAVEL::utils::test::run(command));
    for (const Case size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        std::vector<float> expected(size.width * size.height * 3);
        std::ifstream in(scratch / ("out_" + name + ".raw"), std::ios::binary);
        in.read(reinterpret_cast<char*>(expected.data()),
            static_cast<std::streamsize>(expected.size() * sizeof(float)));
        // The stream fails when the output is missing or too short, so leftover zeros are never
        // compared.
        ASSERT_TRUE(in);
        Texture<float> reduced;
        source.downsampleBox(size.width, size.height, reduced);
        const std::vector<float> actual = values(reduced);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "element " << i;
    }
}

TEST(TextureResize, ShrinksFirstThenEnlarges)
{
    Texture<float> square(4, 4, 3, 1);
    // The remainder gives all three layers the same 16 values, so a result of one layer does not
    // depend on which layer it came from.
    for (std::size_t i = 0; i < square.getElementCount(); ++i)
        square.getData()[i] = static_cast<float>(i % 16);

    Texture<float> reduced;
    square.resizeTo(2, 2, reduced);
    EXPECT_EQ(reduced.getDimensions(), (ov::ImageDimensions { 2, 2, 3, 1 }));

    // 4 x 4 -> 8 x 2: the rows are averaged in pairs, then the columns are
    // enlarged (one layer remains).
    Texture<float> wide;
    square.resizeTo(8, 2, wide);
    EXPECT_EQ(wide.getDimensions(), (ov::ImageDimensions { 8, 2, 1, 1 }));
    Texture<float> expected;
    // Repeats by hand the two steps expected of the resize: 4 x 4 is averaged to 4 x 2, then
    // widened to 8 x 2. The second step also writes into its own source.
    square.downsampleBox(4, 2, expected);
    resampleImageBilinear(expected, 8, 2, expected);
    EXPECT_EQ(values(wide), values(expected));

    Texture<float> tall;
    square.resizeTo(2, 8, tall);
    square.downsampleBox(2, 4, expected);
    resampleImageBilinear(expected, 2, 8, expected);
    EXPECT_EQ(values(tall), values(expected));

    // In place, and a same-size copy.
    Texture<float> self = square;
    // Source and target are one object, so the old pixels must not be overwritten while they are
    // still needed.
    self.resizeTo(8, 2, self);
    EXPECT_EQ(values(self), values(wide));
    Texture<float> copy;
    square.resizeTo(4, 4, copy);
    // The copy keeps all three layers, unlike the enlarging sizes above.
    EXPECT_EQ(values(copy), values(square));
}

TEST(TextureFlip, TurnsEveryLayerAndTwiceRestores)
{
    // Two layers of three rows. Flipping stays within a layer, so the middle rows 3, 4 and 9, 10
    // keep their places and the layers do not change order.
    const Texture<float> original
        = fromRows({ { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 } }, 2);
    Texture<float> flipped = original;
    flipped.flipVertically();
    EXPECT_EQ(values(flipped), (std::vector<float> { 5, 6, 3, 4, 1, 2, 11, 12, 9, 10, 7, 8 }));
    flipped.flipVertically();
    EXPECT_EQ(values(flipped), values(original));
    Texture<float> empty;
    // Without rows there is nothing to swap; the call has to leave the texture empty.
    empty.flipVertically();
    EXPECT_TRUE(empty.isEmpty());
}

TEST(TextureValueCast, NormalisesUnsignedRangesAndRefusesUnknownCastTypes)
{
    Texture<unsigned char> bytes(1, 1, 1, 1);
    bytes.getData()[0] = 255;
    // Cast type 1 divides by the largest value of the type, so 255 becomes 1; type 0 keeps the
    // number as it is.
    EXPECT_EQ(bytes.convertToFloat(1).getData()[0], 1.0f);
    EXPECT_EQ(bytes.convertToFloat(0).getData()[0], 255.0f);
    Texture<bool> flags(1, 1, 1, 1);
    flags.getData()[0] = true;
    EXPECT_EQ(flags.convertToFloat(1).getData()[0], 1.0f);
    EXPECT_THROW(bytes.convertToFloat(2), std::invalid_argument);
}

TEST(TextureUniformity, EveryChannelWithinTheToleranceOfTheFirstPixel)
{
    // An empty texture has no first pixel to compare with and counts as not uniform, whatever the
    // tolerance.
    EXPECT_FALSE(Texture<float>().isUniform(1.0f));
    EXPECT_TRUE(Texture<float>(1, 1, 1, 3).isUniform(0.0f));

    Texture<float> texture(2, 2, 1, 3);
    // The channels hold 0.5, 0.625 and 0.75, alike in each pixel: a channel is compared with the
    // same channel of the first pixel, not with its neighbours.
    for (std::uint64_t i = 0; i < texture.getElementCount(); ++i)
        texture.getData()[i] = 0.5f + 0.125f * static_cast<float>(i % 3);
    EXPECT_TRUE(texture.isUniform(0.0f));
    // Changes the very last element, so a loop that stops early would miss it. 0.75 + 0.01f rounds
    // to a difference just below 0.01f, which is why that tolerance still accepts it; another base
    // value could round the other way.
    texture(1, 1, 0, 2) += 0.01f;
    EXPECT_TRUE(texture.isUniform(0.01f));
    EXPECT_FALSE(texture.isUniform(0.0f));
    // Comparisons with NaN are false, so a check that only looks for differences above the
    // tolerance would accept it.
    texture(1, 1, 0, 2) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(texture.isUniform(1.0f));
}

TEST(TextureBox, WholeBlockReductionsEqualTheFootprintLoop)
{
    // A source extent sends the reduction through the general footprint
    // loop; without one, whole blocks take the block path.
    for (const std::size_t channels : { 1u, 3u, 4u }) {
        Texture<float> source(8, 6, 2, channels);
        for (std::uint64_t i = 0; i < source.getElementCount(); ++i)
            source.getData()[i] = static_cast<float>((i * 7919) % 1009) / 97.0f;
        Texture<float> blocks, footprints;
        source.downsampleBox(2, 3, blocks);
        // The extent equals the source size, so it changes the path taken but not the footprints,
        // which are 4 x 2 texels either way.
        const std::size_t extent[2] = { 8, 6 };
        source.downsampleBox(2, 3, footprints, nullptr, extent);
        // Compared exactly, without a tolerance: both paths have to round alike, so a new order of
        // summation in one of them can break this test.
        EXPECT_EQ(values(blocks), values(footprints)) << channels << " channels";
    }
}
