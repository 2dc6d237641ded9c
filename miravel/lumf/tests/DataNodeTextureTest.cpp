/*
 * Reads data nodes from a resource file into float images and checks their sizes, axis order,
 * pixels and refusals. A ResourceFixture hands out nodes by name, readTexture fills an image, and
 * the pixels are compared with a dataset read raw from the same node: "Data" where the stored
 * order should survive, "Expected" where the axes are rearranged. Refused reads are judged by the
 * untouched image and by the reason in getLastFailure. The last test writes its own nodes, so that
 * it can choose size, layout and compression.
 */
#include <lumf/LastFailure.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include "ResourceDataTestSupport.h"

#include <gtest/gtest.h>

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumf {
namespace {

using test::ResourceFixture;
using Dimensions = ov::ImageDimensions;

// Flattens the image in memory order, so that one vector comparison checks element count, values
// and axis order together.
std::vector<float> pixels(const ov::Image<float>& image)
{
    return { image.getData(), image.getData() + image.getElementCount() };
}

std::vector<float> stored(const LumfBaseNode& node, const std::string& name)
{
    // The vector starts as zeros and EXPECT_TRUE does not return, so a failed read marks the test
    // as failed but still yields a vector of the full size. ASSERT_TRUE cannot be used in a
    // function that returns a value.
    std::vector<float> values(node.getDataSize(name));
    EXPECT_TRUE(node.readFloatData(name, values.data(), values.size()));
    return values;
}

TEST(DataNodes, LayoutNamesRowsAndColumns)
{
    ResourceFixture fixture;
    const LumfDataNode* vu = fixture.get<LumfDataNode>("vu");
    const LumfDataNode* uv = fixture.get<LumfDataNode>("uv");
    ASSERT_TRUE(vu && uv);
    EXPECT_EQ(vu->getWidthPixel(0, false), 256u);
    EXPECT_EQ(vu->getHeightPixel(0, false), 512u);
    EXPECT_EQ(uv->getWidthPixel(0, false), 512u);
    EXPECT_EQ(uv->getHeightPixel(0, false), 256u);

    MIRAVEL::utils::Texture<float> image;
    ASSERT_TRUE(vu->readTexture(image, 0, false));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 256, 512, 1, 3 }));
    EXPECT_EQ(pixels(image), stored(*vu, "Data"));

    // numpy.transpose(a, (1, 0, 2)) of the stored array.
    ASSERT_TRUE(uv->readTexture(image, 0, false));
    // The same image held 256 x 512 pixels from the first read, so this read also has to reshape
    // it.
    EXPECT_EQ(image.getDimensions(), (Dimensions { 512, 256, 1, 3 }));
    EXPECT_EQ(pixels(image), stored(*uv, "Expected"));
    EXPECT_FALSE(uv->readTexture(image, 1, false));

    std::vector<std::uint64_t> order, extents;
    TextureList textures;
    ASSERT_TRUE(uv->readTexturesWithLayout(textures, order, extents));
    ASSERT_EQ(textures.size(), 1u);
    // Entry i names the stored axis that supplies image axis i: rows come from stored axis 1,
    // columns from stored axis 0, and the channels stay last.
    EXPECT_EQ(order, (std::vector<std::uint64_t> { 1, 0, 2 }));
    EXPECT_EQ(extents, (std::vector<std::uint64_t> { 3 }));
}

TEST(DataNodes, SizesWithoutLayout)
{
    ResourceFixture fixture;
    const LumfDataNode* plain = fixture.get<LumfDataNode>("plain");
    const LumfDataNode* single = fixture.get<LumfDataNode>("single");
    ASSERT_TRUE(plain && single);
    // Sizes are still given for a first argument of 9, whereas readTexture refuses level 1.
    EXPECT_EQ(plain->getWidthPixel(9, false), 8u);
    EXPECT_EQ(plain->getHeightPixel(9, false), 4u);
    EXPECT_EQ(single->getWidthPixel(9, false), 9u);
    EXPECT_EQ(single->getHeightPixel(9, false), 9u);
    EXPECT_EQ(plain->getResourceRank(), 3u);
    EXPECT_EQ(plain->getResourceExtent(2), 3u);
    // Rank 3 has axes 0 to 2; an axis past the end gives 0 instead of failing.
    EXPECT_EQ(plain->getResourceExtent(3), 0u);
    EXPECT_EQ(plain->getResourceKind(), 1);
    EXPECT_TRUE(plain->isSpatiallyVarying());
    EXPECT_FALSE(plain->isHalfPrecision());
    EXPECT_TRUE(fixture.get<LumfDataNode>("half")->isHalfPrecision());
}

TEST(DataNodes, ExtraAxesBecomeDepthAndChannels)
{
    ResourceFixture fixture;
    // Rank 4 without layout: stored (a, b, c, d) reads as width c, height b,
    // depth a, d channels, with a running inside c.
    const LumfDataNode* rank4 = fixture.get<LumfDataNode>("rank4");
    ASSERT_NE(rank4, nullptr);
    MIRAVEL::utils::Texture<float> image;
    ASSERT_TRUE(rank4->readTexture(image, 0, false));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 4, 3, 2, 5 }));
    // Compared with "Expected" and not "Data", because depth running inside width is not the
    // stored order.
    EXPECT_EQ(pixels(image), stored(*rank4, "Expected"));
    ASSERT_TRUE(rank4->readTexture(image, 0, true));
    // Flattening folds the depth into the channels: 2 * 5 = 10, and the total stays 4 * 3 * 10 =
    // 120 elements.
    EXPECT_EQ(image.getDimensions(), (Dimensions { 4, 3, 1, 10 }));

    const LumfDataNode* rank5 = fixture.get<LumfDataNode>("rank5");
    ASSERT_NE(rank5, nullptr);
    EXPECT_FALSE(rank5->readTexture(image, 0, false));
    ASSERT_TRUE(rank5->readTexture(image, 0, true));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 3, 2, 1, 12 }));
    // Flattening has to leave the elements of this node in their stored order.
    EXPECT_EQ(pixels(image), stored(*rank5, "Data"));

    const LumfDataNode* half = fixture.get<LumfDataNode>("half");
    ASSERT_TRUE(half->readTexture(image, 0, false));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 2, 2, 1, 1 }));
}

// Layouts of the wrong length and zero extents are refused before the image
// is resized (under the sanitizers: without reading past the shape).
TEST(DataNodes, BadInputFailsBeforeResizing)
{
    ResourceFixture fixture;
    for (const char* name :
        { "shortLayout", "longLayout", "longLayoutNoU", "zeroExtent", "zeroVector" }) {
        SCOPED_TRACE(name);
        const LumfDataNode* node = fixture.get<LumfDataNode>(name);
        ASSERT_NE(node, nullptr);
        MIRAVEL::utils::Texture<float> image(Dimensions { 1, 1, 1, 1 });
        // A marker pixel: a read that resized or wrote before refusing would change it or the 1 x
        // 1 size. Both reads share the image, so damage by either one shows.
        image.getData()[0] = 7.0f;
        EXPECT_FALSE(node->readTexture(image, 0, false));
        EXPECT_FALSE(node->readTexture(image, 0, true));
        EXPECT_EQ(image.getDimensions(), (Dimensions { 1, 1, 1, 1 }));
        EXPECT_EQ(image.getData()[0], 7.0f);
    }
}

// A refused read says what was refused, the value found and the limit; the
// next read that succeeds clears the reason.
TEST(DataNodes, ARefusedReadTellsWhy)
{
    ResourceFixture fixture;
    const struct {
        const char* name;
        int level;
        // Only the beginning of the message, up to the limit. The largest element count,
        // 4611686018427387903, is 2^62 - 1, so that many 4-byte floats still have a byte count
        // below 2^64.
        const char* reason;
    } cases[] = {
        { "uv", 1, "texture level: 1 (a data node holds level 0)" },
        { "rank5", 0, "texture data rank: 5 (at most 4 unless extra axes are flattened)" },
        { "shortLayout", 0, "texture layout axes: 2 (the data has 3)" },
        { "longLayout", 0, "texture layout axes: 4 (the data has 3)" },
        { "zeroExtent", 0, "texture element count: 0 (1 to 4611686018427387903)" },
        { "zeroVector", 0, "texture element count: 0 (1 to 4611686018427387903)" },
    };
    const LumfDataNode* fine = fixture.get<LumfDataNode>("vu");
    ASSERT_NE(fine, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LumfDataNode* node = fixture.get<LumfDataNode>(c.name);
        ASSERT_NE(node, nullptr);
        MIRAVEL::utils::Texture<float> image;
        EXPECT_FALSE(node->readTexture(image, c.level, false));
        // rfind with position 0 matches only at the start, so text may follow the reason.
        EXPECT_EQ(lumf::getLastFailure().rfind(c.reason, 0), 0u) << lumf::getLastFailure();
        // Clearing the reason between cases keeps a case from passing on the message of the one
        // before; the last two expect the same text.
        ASSERT_TRUE(fine->readTexture(image, 0, false));
        EXPECT_EQ(lumf::getLastFailure(), "");
    }
}

// Textures of several MiB take the path that prepares fresh pages for the
// read (whole 2 MiB blocks inside the pixels, none at the edges): every
// pixel must still arrive, in both layouts, from a plain and a deflated
// dataset, into an image that held other pixels before.
TEST(DataNodes, LargeTexturesArriveWhole)
{
    // 700 * 900 * 3 = 1,890,000 floats, about 7.2 MiB. Each value is its own index, below 2^24 and
    // so exact in a float, which makes any misplaced element visible.
    constexpr std::uint64_t rows = 700, columns = 900, channels = 3;
    std::vector<float> values(rows * columns * channels);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i);
    struct Case {
        const char* name;
        const wchar_t* firstAxis;
        int compressionLevel;
    };
    for (const Case& c : { Case { "plainVU", L"V", 0 }, Case { "plainUV", L"U", 0 },
             Case { "deflatedVU", L"V", 1 }, Case { "deflatedUV", L"U", 1 } }) {
        SCOPED_TRACE(c.name);
        ResourceFixture fixture("resources-v1.lumf", true);
        // Set before writeData, since HDF5 fixes a dataset's filters when it creates the dataset.
        ASSERT_TRUE(fixture.file().setCompressionLevel(c.compressionLevel));
        LumfBaseNode* resources
            = LumfBaseNode::resolvePath(fixture.file().getRootNode(), "/com.orvane.Resources");
        ASSERT_NE(resources, nullptr);
        LumfBaseNode* node = resources->createChild(c.name, LumfDataNode::staticTypeKey(), true);
        ASSERT_NE(node, nullptr);
        const std::uint64_t shape[3] = { rows, columns, channels };
        ASSERT_TRUE(node->writeData("Data", values.data(), H5T_NATIVE_FLOAT, 4, 3, shape));
        const bool transposed = std::wstring(c.firstAxis) == L"U";
        // One entry for each of the three stored axes; the channel names share a single entry.
        ASSERT_TRUE(node->writeWStringListData(
            "Layout", { c.firstAxis, transposed ? L"V" : L"U", L"R,G,B" }));

        MIRAVEL::utils::Texture<float> image(Dimensions { 3, 2, 1, 1 });
        ASSERT_TRUE(dynamic_cast<const LumfDataNode&>(*node).readTexture(image, 0, false));
        // With U first the 700 stored rows become the width and the 900 columns the height.
        const Dimensions expected = transposed ? Dimensions { rows, columns, 1, channels }
                                               : Dimensions { columns, rows, 1, channels };
        // Must stop the test on a mismatch, because the loops below index the image by the
        // expected extents.
        ASSERT_EQ(image.getDimensions(), expected);
        // Mismatches are counted and reported once, not for each of nearly two million values.
        std::uint64_t wrong = 0;
        for (std::uint64_t y = 0; y < expected.height; ++y)
            for (std::uint64_t x = 0; x < expected.width; ++x)
                for (std::uint64_t ch = 0; ch < channels; ++ch) {
                    // Maps a pixel back to its stored element. Transposed, x = 2, y = 5, ch = 1 is
                    // row 2, column 5, at index (2 * 900 + 5) * 3 + 1 = 5416.
                    const std::uint64_t row = transposed ? x : y;
                    const std::uint64_t column = transposed ? y : x;
                    wrong += image(x, y, 0, ch) != values[(row * columns + column) * channels + ch];
                }
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
} // namespace lumf
