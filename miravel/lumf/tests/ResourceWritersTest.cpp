/*
 * Writes images, arrays and uniform values through the resource nodes of a scratch file and checks
 * what ends up stored. The results are read in two ways: through the node tree while the file is
 * open, and through python scripts, which close the file first. A write may replace a node by one
 * of another type under the same name, so the tests look the node up again by name afterwards.
 * Refused writes have to answer false and leave the stored data as it was.
 */
#include "ResourceTestFile.h"

#include <lumf/node/ResourceWriters.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumf {
namespace {

using MIRAVEL::utils::Texture;
using test::ResourceTestFile;

/// A width x height image of `channels` whose values differ everywhere.
Texture<float> rampImage(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    // Element i is i / 4 + i % 3, so a single pixel of three channels holds 0, 1.25 and 2.5, the
    // numbers expected in the dumps below. The remainder term keeps the ramp from being linear.
    Texture<float> image(width, height, 1, channels);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = 0.25f * static_cast<float>(i) + static_cast<float>(i % 3);
    return image;
}

// The script run closes the file, so the tests make this their last step and use no node pointer
// after it.
std::string dump(ResourceTestFile& file, const std::string& group)
{
    return file.runScript("dump_h5_group.py", "'" + group + "'");
}

TEST(ResourceWriters, MipMapLevelsAreBoxMeansReadBackWithH5py)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Color", LumfDataNode::staticTypeKey());
    ASSERT_TRUE(node);
    // The second argument asks for mip map levels and the third for half precision. The node
    // pointer is not used again, since the write puts another node in its place.
    ASSERT_TRUE(node->writeImage(rampImage(4, 4, 3), true, false));
    // The data node was replaced by a mip map under the same name.
    ASSERT_TRUE(dynamic_cast<LumfMipMapNode*>(file.resources().getChild("Color")));
    EXPECT_EQ(file.runScript("check_mip_map.py", "com.orvane.Resources/Color"),
        "type com.orvane.MipMap\n"
        "0 4x4x3 float32 -\n"
        "1 2x2x3 float32 -\n"
        "2 1x1x3 float32 -\n"
        "box mean ok\n");
}

// Half values are stored as uint16 bit patterns with a type mark, because without the mark they
// would look like plain integers. The start from a uniform node shows that this type too is
// replaced by a mip map.
TEST(ResourceWriters, HalfMipMapLevelsAreTypedHalf)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Color", LumfUniformNode::staticTypeKey());
    ASSERT_TRUE(node && node->writeImage(rampImage(2, 2, 1), true, true));
    const std::string checked = file.runScript("check_mip_map.py", "com.orvane.Resources/Color");
    EXPECT_EQ(checked,
        "type com.orvane.MipMap\n"
        "0 2x2x1 uint16 half\n"
        "1 1x1x1 uint16 half\n"
        "box mean ok\n");
}

// Each extent is halved and rounded down but stays at least 1, so 5 x 3 gives 2 x 1 and then 1 x
// 1, and 1 x 8 keeps its width while the height shrinks. An empty image gives no levels at all.
TEST(ResourceWriters, BuildMipLevelsHalvesUntilOnePixel)
{
    struct Case {
        std::uint64_t width, height;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> levels;
    };
    const std::vector<Case> cases {
        { 5, 3, { { 5, 3 }, { 2, 1 }, { 1, 1 } } },
        { 4, 4, { { 4, 4 }, { 2, 2 }, { 1, 1 } } },
        { 1, 8, { { 1, 8 }, { 1, 4 }, { 1, 2 }, { 1, 1 } } },
        { 1, 1, { { 1, 1 } } },
        { 0, 0, {} },
    };
    for (const Case& c : cases) {
        // Starts with a stale level of one channel. If it were kept, both the list of sizes and
        // the check for two channels would fail.
        std::vector<Texture<float>> levels { Texture<float>(1, 1, 1, 1) };
        buildMipLevels(rampImage(c.width, c.height, 2), levels);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;
        for (const auto& level : levels) {
            sizes.emplace_back(level.getWidth(), level.getHeight());
            EXPECT_EQ(level.getChannels(), 2u);
        }
        EXPECT_EQ(sizes, c.levels) << c.width << " x " << c.height;
    }
}

// A single pixel has no smaller level, so asking for a mip map does not turn the node into one.
TEST(ResourceWriters, OnePixelAsMipMapStaysPlainData)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Color", LumfDataNode::staticTypeKey());
    ASSERT_TRUE(node && node->writeImage(rampImage(1, 1, 3), true, false));
    EXPECT_EQ(dump(file, "com.orvane.Resources/Color"), "Data float32 1x1x3 0 1.25 2.5 []\n");
}

// For writeImages the second argument is the switch that forces a data node, not the mip map
// switch of writeImage. The uniform form stores the bare channel values with shape 3, while the
// data form keeps all the axes as 1x1x3.
TEST(ResourceWriters, SinglePixelTextureIsUniformUnlessForcedToData)
{
    for (const bool forceData : { false, true }) {
        // A new file for each pass, so that both start from a data node and not from the result of
        // the pass before.
        ResourceTestFile file;
        LumfResourceNode* node = file.add("Color", LumfDataNode::staticTypeKey());
        ASSERT_TRUE(node && node->writeImages({ rampImage(1, 1, 3) }, forceData, false));
        const LumfBaseNode* written = file.resources().getChild("Color");
        EXPECT_EQ(written->getTypeKey(),
            forceData ? LumfDataNode::staticTypeKey() : LumfUniformNode::staticTypeKey());
        EXPECT_EQ(dump(file, "com.orvane.Resources/Color"),
            forceData ? "Data float32 1x1x3 0 1.25 2.5 []\n" : "Data float32 3 0 1.25 2.5 []\n");
    }
}

TEST(ResourceWriters, ImageReplacesUniformByDataNode)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Height", LumfUniformNode::staticTypeKey());
    ASSERT_TRUE(node && node->writeUniform({ 1.0f, 2.0f }));
    // Looked up again by name, because the write before may have put a different node there.
    node = dynamic_cast<LumfResourceNode*>(file.resources().getChild("Height"));
    ASSERT_TRUE(node && node->writeImage(rampImage(8, 8, 1), false, false));
    LumfBaseNode* written = file.resources().getChild("Height");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getTypeKey(), LumfDataNode::staticTypeKey());
    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(written->getDataShape("Data", shape));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 8, 8, 1 }));
}

// An empty value list is a valid request to clear, not an error: the write answers true and the
// dataset goes, but the node object stays the same.
TEST(ResourceWriters, EmptyUniformRemovesDataAndKeepsNode)
{
    ResourceTestFile file;
    auto* uniform = file.add<LumfUniformNode>("Amount", LumfUniformNode::staticTypeKey());
    ASSERT_TRUE(uniform && uniform->writeUniform({ 0.5f }));
    ASSERT_TRUE(uniform->hasDataset("Data"));
    EXPECT_TRUE(uniform->writeUniform({}));
    EXPECT_EQ(file.resources().getChild("Amount"), uniform);
    EXPECT_FALSE(uniform->hasDataset("Data"));
}

TEST(ResourceWriters, MipMapWrittenAgainDropsEarlierLevels)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap);
    ASSERT_TRUE(mipMap->writeImages(
        { rampImage(4, 4, 1), rampImage(2, 2, 1), rampImage(1, 1, 1) }, false, false));
    ASSERT_EQ(mipMap->getNumChildren(), 3u);
    // Two levels after three: a leftover child "2" would make the pyramid run on with an image of
    // the earlier write.
    ASSERT_TRUE(mipMap->writeImages({ rampImage(3, 2, 1), rampImage(1, 1, 1) }, false, false));
    EXPECT_EQ(mipMap->getChildNames(), (std::vector<std::string> { "0", "1" }));
    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(mipMap->getChild("0")->getDataShape("Data", shape));
    // Shapes are stored height first, so the image of width 3 and height 2 reads back as 2, 3, 1.
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 2, 3, 1 }));
    // No textures leave an empty mip map.
    ASSERT_TRUE(mipMap->writeImages({}, false, false));
    EXPECT_EQ(mipMap->getNumChildren(), 0u);
}

// Halves just above 1 are 2^-10 apart, which puts both test values exactly between two neighbours.
// 65504 is the largest finite half, 0x7BFF, and must not overflow to infinity.
TEST(ResourceWriters, HalvesRoundToNearestEven)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Values", LumfDataNode::staticTypeKey());
    // 1 + 2^-11 lies halfway between two halves and goes to the even one (1);
    // 1 + 3 * 2^-11 goes up to the even 1 + 2^-9.
    const std::vector<float> values { 1.0f + 1.0f / 2048, 1.0f + 3.0f / 2048, -2.0f, 65504.0f };
    ASSERT_TRUE(node && node->writeArray(values, { 2, 2 }, true));
    std::vector<std::uint16_t> halves(4);
    // Reads the raw bit patterns, so the rounding is checked without converting back to float. The
    // dump shows the same numbers in decimal, such as 0x3C02 as 15362.
    ASSERT_TRUE(node->readHalfData("Data", halves.data(), 4));
    EXPECT_EQ(halves, (std::vector<std::uint16_t> { 0x3C00, 0x3C02, 0xC000, 0x7BFF }));
    EXPECT_EQ(dump(file, "com.orvane.Resources/Values"),
        "Data uint16 2x2 15360 15362 49152 31743 [lumf.datatype]\n");
}

TEST(ResourceWriters, ArraysThatDoNotFitTheirShapeAreRefused)
{
    ResourceTestFile file;
    LumfResourceNode* node = file.add("Values", LumfDataNode::staticTypeKey());
    ASSERT_TRUE(node);
    // Three values cannot fill a 2 x 2 shape.
    EXPECT_FALSE(node->writeArray({ 1.0f, 2.0f, 3.0f }, { 2, 2 }, false));
    // An empty shape means a scalar. It is refused in half precision, while the same shape is
    // accepted for float further down.
    EXPECT_FALSE(node->writeArray({ 1.0f }, {}, true));
    // The product of these extents is 2^65, which wraps to 0 in 64 bits and would then match the
    // empty value list. The size check has to notice the overflow.
    EXPECT_FALSE(node->writeArray({}, { 1ull << 32, 1ull << 32, 2 }, false));
    EXPECT_FALSE(node->hasDataset("Data"));
    EXPECT_TRUE(node->writeArray({ 4.0f }, {}, false));
    EXPECT_EQ(dump(file, "com.orvane.Resources/Values"), "Data float32 scalar 4.0 []\n");
}

TEST(ResourceWriters, LayoutStoresTheAxesTheReadOrderTakesBack)
{
    ResourceTestFile file;
    auto* node = file.add<LumfDataNode>("Normal", LumfDataNode::staticTypeKey());
    ASSERT_TRUE(node);
    // Stored [channel, V, U]: reading takes the axes in the order [1, 2, 0].
    const std::vector<std::uint64_t> order { 1, 2, 0 };
    const Texture<float> image = rampImage(3, 2, 2);
    // The image axes are V, U and channel, and entry i of the order names the stored axis that
    // supplies image axis i. V therefore comes from stored axis 1, U from 2 and the channel from
    // 0, which turns the 2 x 3 x 2 image into the stored shape 2, 2, 3. The extents { 2 } describe
    // how the channels are split over stored axes.
    ASSERT_TRUE(node->writeImageWithLayout(image, order, { 2 }, false));
    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(node->getDataShape("Data", shape));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 2, 2, 3 }));
    std::vector<float> stored(12);
    ASSERT_TRUE(node->readFloatData("Data", stored.data(), stored.size()));
    // The stored index is (channel * 2 + V) * 3 + U. Channel 1, V 0, U 2 gives 8, which must be
    // the pixel at x = 2, y = 0.
    EXPECT_EQ(stored[(1 * 2 + 0) * 3 + 2], image(2, 0, 0, 1));
    EXPECT_EQ(stored[(0 * 2 + 1) * 3 + 1], image(1, 1, 0, 0));

    // The labels have to be set before reading, as they tell the reader which stored axis is
    // which.
    ASSERT_TRUE(node->setLayout({ L"C", L"V", L"U" }));
    Texture<float> readBack;
    ASSERT_TRUE(node->readTexture(readBack, 0, false));
    ASSERT_EQ(readBack.getDimensions(), image.getDimensions());
    EXPECT_TRUE(
        std::equal(image.getData(), image.getData() + image.getElementCount(), readBack.getData()));
}

TEST(ResourceWriters, LayoutsThatDoNotFitTheImageAreRefused)
{
    ResourceTestFile file;
    auto* node = file.add<LumfDataNode>("Normal", LumfDataNode::staticTypeKey());
    ASSERT_TRUE(node);
    const Texture<float> image = rampImage(3, 2, 2);
    struct Case {
        const char* what;
        std::vector<std::uint64_t> order, extents;
    };
    // The rank is two image axes plus the number of extents. The order must be a permutation of
    // that many axes, and the extents must multiply to the channel count: { 2, 2 } makes 4, but
    // the image has 2.
    const std::vector<Case> cases {
        { "repeated axis", { 0, 0, 1 }, { 2 } },
        { "axis past the rank", { 0, 1, 3 }, { 2 } },
        { "order shorter than the rank", { 1, 0 }, { 2 } },
        { "extents not covering the channels", { 1, 2, 0 }, { 3 } },
        { "extents beyond the channels", { 1, 2, 0, 3 }, { 2, 2 } },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(node->writeImageWithLayout(image, c.order, c.extents, false)) << c.what;
    EXPECT_FALSE(node->hasDataset("Data"));

    // Several textures become levels, each stored in the layout.
    ASSERT_TRUE(
        node->writeImagesWithLayout({ image, rampImage(1, 1, 2) }, { 1, 2, 0 }, { 2 }, true));
    // Two textures need a mip map, so the data node was replaced and has to be found again by
    // name.
    auto* mipMap = dynamic_cast<LumfMipMapNode*>(file.resources().getChild("Normal"));
    ASSERT_TRUE(mipMap);
    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(mipMap->getChild("1")->getDataShape("Data", shape));
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 2, 1, 1 }));
    EXPECT_TRUE(mipMap->isHalfPrecision());
}

// The nodes are made while the file is writable, and the read-only reopening comes after that. The
// earlier pointers belong to the closed file, so the lambda fetches each node anew from the
// reopened one.
TEST(ResourceWriters, RefusedWritesAnswerFalse)
{
    ResourceTestFile file;
    file.add("Data", LumfDataNode::staticTypeKey());
    file.add("Uniform", LumfUniformNode::staticTypeKey());
    auto* mipMap = file.add<LumfMipMapNode>("MipMap", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap && mipMap->appendLevel());
    file.reopen(true);
    auto resource = [&](const char* name) {
        return dynamic_cast<LumfResourceNode*>(file.file().findResourcesNode()->getChild(name));
    };
    const Texture<float> image = rampImage(4, 4, 1);
    EXPECT_FALSE(resource("Data")->writeImage(image, false, false));
    EXPECT_FALSE(resource("Data")->writeImage(image, false, true));
    EXPECT_FALSE(resource("Data")->writeImage(image, true, false));
    EXPECT_FALSE(resource("Uniform")->writeUniform({ 1.0f }));
    EXPECT_FALSE(resource("MipMap")->writeImages({ image, image }, false, false));
    EXPECT_FALSE(resource("MipMap")->writeImage(image, true, false));
    EXPECT_FALSE(resource("Data")->writeArray({ 1.0f }, { 1 }, false));
    EXPECT_FALSE(resource("Data")->writeUniform({ 1.0f }));
    // Nothing was replaced.
    EXPECT_EQ(resource("Data")->getTypeKey(), LumfDataNode::staticTypeKey());
    // Writing a mip map normally drops its earlier levels, so the one level still there shows that
    // the refused writes did not get as far as clearing it.
    EXPECT_EQ(resource("MipMap")->getNumChildren(), 1u);
}

// Read-only access makes the next level impossible: appendLevel answers null and the three levels
// 4 x 4, 2 x 2 and 1 x 1 stay.
TEST(ResourceWriters, LevelsStopAtTheFirstLevelThatCannotBeMade)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap && mipMap->writeImage(rampImage(4, 4, 1), true, false));
    file.reopen(true);
    auto* reopened
        = dynamic_cast<LumfMipMapNode*>(file.file().findResourcesNode()->getChild("Color"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->appendLevel(), nullptr);
    EXPECT_EQ(reopened->getNumChildren(), 3u);
}

} // namespace
} // namespace lumf
