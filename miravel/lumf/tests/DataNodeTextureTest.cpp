#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include "ResourceDataTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumf {
namespace {

using test::ResourceFixture;
using Dimensions = ov::ImageDimensions;

std::vector<float> pixels(const ov::Image<float>& image)
{
    return { image.getData(), image.getData() + image.getElementCount() };
}

std::vector<float> stored(const LumfBaseNode& node, const std::string& name)
{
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
    EXPECT_EQ(image.getDimensions(), (Dimensions { 512, 256, 1, 3 }));
    EXPECT_EQ(pixels(image), stored(*uv, "Expected"));
    EXPECT_FALSE(uv->readTexture(image, 1, false));

    std::vector<std::uint64_t> order, extents;
    TextureList textures;
    ASSERT_TRUE(uv->readTexturesWithLayout(textures, order, extents));
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(order, (std::vector<std::uint64_t> { 1, 0, 2 }));
    EXPECT_EQ(extents, (std::vector<std::uint64_t> { 3 }));
}

TEST(DataNodes, SizesWithoutLayout)
{
    ResourceFixture fixture;
    const LumfDataNode* plain = fixture.get<LumfDataNode>("plain");
    const LumfDataNode* single = fixture.get<LumfDataNode>("single");
    ASSERT_TRUE(plain && single);
    EXPECT_EQ(plain->getWidthPixel(9, false), 8u);
    EXPECT_EQ(plain->getHeightPixel(9, false), 4u);
    EXPECT_EQ(single->getWidthPixel(9, false), 9u);
    EXPECT_EQ(single->getHeightPixel(9, false), 9u);
    EXPECT_EQ(plain->getResourceRank(), 3u);
    EXPECT_EQ(plain->getResourceExtent(2), 3u);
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
    EXPECT_EQ(pixels(image), stored(*rank4, "Expected"));
    ASSERT_TRUE(rank4->readTexture(image, 0, true));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 4, 3, 1, 10 }));

    const LumfDataNode* rank5 = fixture.get<LumfDataNode>("rank5");
    ASSERT_NE(rank5, nullptr);
    EXPECT_FALSE(rank5->readTexture(image, 0, false));
    ASSERT_TRUE(rank5->readTexture(image, 0, true));
    EXPECT_EQ(image.getDimensions(), (Dimensions { 3, 2, 1, 12 }));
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
        image.getData()[0] = 7.0f;
        EXPECT_FALSE(node->readTexture(image, 0, false));
        EXPECT_FALSE(node->readTexture(image, 0, true));
        EXPECT_EQ(image.getDimensions(), (Dimensions { 1, 1, 1, 1 }));
        EXPECT_EQ(image.getData()[0], 7.0f);
    }
}

} // namespace
} // namespace lumf
