/*
 * Tests the evaluation of the readers without files, by filling their public fields by hand. With
 * one texel, one view, one light and one component, each band reduces to a single product, so the
 * colour conversion can be checked by simple arithmetic. The remaining tests cover extreme
 * directions and positions, the handling of new XML text, and the preview of a surface without
 * texels.
 */
#include "FakeDecoders.h"

#include <miravel/legacy/BwfReader.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/DfmfReader.h>

#include <gtest/gtest.h>

#include <cmath>

namespace MIRAVEL::legacy::btfdecode {
namespace {

// Readers set up in memory with one direction each: a table without cells
// answers direction 0 with weight 1, so a value is one dot product.
FactorBlock oneByOne(float a, float b)
{
    // The factors are stored as half floats; values such as 0.5 and 0.25 are exact in that format,
    // so the tests see no rounding from storage.
    FactorBlock block;
    block.rowsA = block.rowsB = block.components = 1;
    block.a = { Imath::half(a) };
    block.b = { Imath::half(b) };
    return block;
}

dfmf singleTexelDfmf(std::uint32_t colourModel, float y, float u, float v)
{
    dfmf reader;
    reader.header.width = reader.header.height = 1;
    reader.header.views = reader.header.lights = { { 0.0f, 0.0f } };
    reader.colourModel = colourModel;
    reader.blocks = { oneByOne(y, 1.0f), oneByOne(u, 1.0f), oneByOne(v, 1.0f) };
    reader.renderComponentsY = reader.renderComponentsU = reader.renderComponentsV = 1;
    // The fields were set by hand and not by a read, so the render size has to be brought up to
    // date before the reader can evaluate.
    reader.updateRenderSize();
    return reader;
}

TEST(ReaderEvaluation, PerBandModelsConvertThenClamp)
{
    struct Case {
        std::uint32_t model;
        float yuv[3];
        float expected[3];
    };
    // For model 3, Y = 0.5 is squared to 0.25 and V = 1 is scaled by it, so red is 0.25 + 1.13983
    // * 0.25 = 0.535. For model 1, blue is 0.5 + 2.03211 * 0.25 = 1.008, which shows that there is
    // no upper clamp at 1.
    const Case cases[] = {
        // Squared after conversion: -0.5 becomes 0.25, not 0.
        { 2, { -0.5f, 0.0f, 0.0f }, { 0.25f, 0.25f, 0.25f } },
        // Bands taken as RGB; negative channels become 0.
        { 0, { -0.5f, 0.25f, 0.5f }, { 0.0f, 0.25f, 0.5f } },
        // Luminance square root: Y 0.5 gives 0.25, U and V scaled by it.
        { 3, { 0.5f, 0.0f, 1.0f }, { 0.25f + 1.13983f * 0.25f, 0.25f - 0.5806f * 0.25f, 0.25f } },
        { 1, { 0.5f, 0.25f, 0.0f }, { 0.5f, 0.5f - 0.39465f * 0.25f, 0.5f + 2.03211f * 0.25f } },
    };
    const float point[2] = { 0.5f, 0.5f };
    const float position[2] = { 0.0f, 0.0f };
    for (const Case& c : cases) {
        const dfmf reader = singleTexelDfmf(c.model, c.yuv[0], c.yuv[1], c.yuv[2]);
        float colour[3];
        float alpha = 0.0f;
        // The last argument, 1, marks the pairs as parabolic points; (0.5, 0.5) is the direction
        // straight up.
        reader.evaluate(colour, &alpha, point, point, position, false, 1);
        EXPECT_EQ(alpha, 1.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], c.expected[i], 1e-6f) << "model " << c.model << " channel " << i;
    }
}

TEST(ReaderEvaluation, DegenerateDirectionsAndPositionsStayInsideTheTables)
{
    const dfmf reader = singleTexelDfmf(1, 0.5f, 0.0f, 0.0f);
    float colour[3] = { 1.0f, 1.0f, 1.0f };
    const float up[3] = { 0.0f, 0.0f, 1.0f };
    // With z = -1 the divisor 1 + z of the parabolic map is zero, so this direction has no regular
    // point.
    const float down[3] = { 0.0f, 0.0f, -1.0f };
    const float nowhere[2] = { std::nanf(""), INFINITY };
    float point[2];
    parabolicOfVector(down, point);
    // The built tables would answer with no vertex; these in-memory ones
    // have no cells, so the grid guard is what is checked here.
    int indices[3];
    float weights[3];
    DirectionTable table;
    // One cell without content, so there is a grid to look into but no vertex to find; all three
    // weights must then be written as 0.
    table.cells.resize(1);
    lookupDirection(table, point[0], point[1], indices, weights, 1);
    EXPECT_EQ(weights[0] + weights[1] + weights[2], 0.0f);
    parabolicOfVector(up, point);
    // A position of NaN and infinity must still end at a valid texel, here the only one. Alpha is
    // optional and may be null.
    reader.evaluate(colour, nullptr, point, point, nowhere, false, 1);
    EXPECT_NEAR(colour[0], 0.5f, 1e-6f);
}

TEST(ReaderEvaluation, BwfKeepsNegativeBandsOfOtherModels)
{
    bwf reader;
    reader.header.width = reader.header.height = 1;
    reader.header.views = reader.header.lights = { { 0.0f, 0.0f } };
    reader.spatialClusters = reader.angularClusters = 1;
    reader.colourModel = 0;
    // Every lookup leads to cluster 0, row 0, the single entry of each block.
    reader.pairCluster = reader.pairRow = reader.texelCluster = reader.texelRow = { 0 };
    reader.bands = { std::vector<FactorBlock> { oneByOne(-0.5f, 1.0f) },
        std::vector<FactorBlock> { oneByOne(0.25f, 1.0f) },
        std::vector<FactorBlock> { oneByOne(2.0f, 1.0f) } };
    reader.bandComponents = { 1, 1, 1 };
    const float point[2] = { 0.5f, 0.5f };
    const float position[2] = { 0.0f, 0.0f };
    float colour[3];
    reader.evaluate(colour, nullptr, point, point, position, false, 2);
    // Colour model 0 clamps negative channels in dfmf but not in bwf, so -0.5 comes through. Exact
    // comparison works because all three values are exact in half precision.
    EXPECT_EQ(colour[0], -0.5f);
    EXPECT_EQ(colour[1], 0.25f);
    EXPECT_EQ(colour[2], 2.0f);
}

TEST(ReaderEvaluation, SetXmlRecomputesTheRenderSize)
{
    DecoderT<dfmf> decoder;
    // Keeps whatever setXml prints out of the test log; each capture must be closed by
    // GetCapturedStdout before another can start.
    testing::internal::CaptureStdout();
    decoder.setXml("");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(decoder.width(), 0u);
    // A tile width of zero is refused, yet the new text has already been stored by then, as the
    // check below shows.
    EXPECT_THROW(decoder.setXml("<r><SynthMap width='2' height='1' tilewidth='0' tileheight='4' "
                                "numtilesX='1' numtilesY='1'>0 0</SynthMap></r>"),
        std::runtime_error);
    EXPECT_EQ(decoder.xmlText().substr(0, 3), "<r>");
}

TEST(ReaderEvaluation, PreviewOfAnEmptySurfaceIsEmpty)
{
    test::FakeBtfDecoder decoder;
    // Starts with 2 by 2 pixels, so the empty result proves that the preview was resized to the
    // decoder's size of zero.
    ov::Image<float> preview(ov::ImageDimensions { 2, 2, 1, 3 });
    const float angles[2] = { 0.0f, 0.0f };
    decoder.computePreviewImage(angles, angles, preview);
    EXPECT_EQ(preview.getElementCount(), 0u);
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
