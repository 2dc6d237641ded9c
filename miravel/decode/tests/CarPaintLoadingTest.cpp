/*
 * Takes CarPaintCPU and CarPaintTextures from a material file to a loaded or refused decoder.
 * PaintFile opens the file and finds a material's representation node, which the tests hand to a
 * decoder. The two decoders report trouble differently: on a damaged paint the CPU decoder lets
 * the model's std::runtime_error through, while the texture decoder returns false. An unsuitable
 * colour target makes both return false.
 */
#include <miravel/decode/CarPaintDecoders.h>

#include "DecoderTestSupport.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Both first-generation decoders on the car-paint material file that the
// model's fixture script writes: one complete paint, and paints damaged one
// way each.

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;

using test::bottomLeft;

// Owns the open material file; the tests keep it alive while a decoder reads a node from it.
class PaintFile {
public:
    explicit PaintFile(const char* path = DECODE_CAR_PAINT_FIXTURE)
        : m_file(std::make_unique<lumf::LumfFile>(path, false, true, false))
    {
    }

    // Yields null when the file has no materials node or the named child is not a
    // LumfMaterialNode; otherwise it looks up the representation at index 0.
    lumf::LumfRepresentationNode* paint(const std::string& material)
    {
        auto* materials = m_file->getMaterialsNode(false);
        auto* node = materials
            ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild(material))
            : nullptr;
        return node ? lumf::getRepresentation(*node, 0) : nullptr;
    }

private:
    std::unique_ptr<lumf::LumfFile> m_file;
};

// Each row pairs a material name with the exact text of the exception it must cause. The CPU test
// compares the text, the texture test uses only the name.
const char* const damaged[][2] = {
    { "nocoat", "Incompatible TabulatedBrdf Node" },
    { "zeroextent", "Corrupt TabulatedBrdf Node" },
    { "lobes6", "Corrupt SVBRDF Node" },
    { "shortmap", "Wrong synth table size" },
    { "widemap", "Wrong synth table size" },
    { "textpatches", "Cannot read flake patches" },
};

TEST(CarPaintLoadingTest, TheCpuDecoderEvaluatesTheCompletePaint)
{
    PaintFile file;
    lumf::LumfRepresentationNode* node = file.paint("paint");
    ASSERT_TRUE(node);
    CarPaintCPU decoder;
    ASSERT_TRUE(decoder.supportsRepresentationNode(node));
    ASSERT_TRUE(
        decoder.createFromRepresentationNode(node, ColorSpec::sRGB_E(), bottomLeft, nullptr));
    EXPECT_TRUE(decoder.hasClearcoat());
    EXPECT_GE(decoder.getWidthPixel(), 1);
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    const float light[3] = { 0.5f, 0.0f, 0.8660254f };
    const float uv[2] = { 0.3f, 0.7f };
    float values[3] = { -1, -1, -1 };
    decoder.evaluateBrdf(values, nullptr, light, view, uv, nullptr);
    // Only finiteness is asked here; exact numbers are compared on the reference paint in the next
    // test.
    for (const float v : values)
        EXPECT_TRUE(std::isfinite(v));
    // Binder index 1.6: ((1.6 - 1) / 2.6)^2 at normal incidence.
    float reflectance[3];
    float mirrored[3];
    decoder.evaluateClearcoatReflection(reflectance, view, mirrored, uv, nullptr);
    EXPECT_NEAR(reflectance[0], 0.0532544f, 1e-5f);
}

TEST(CarPaintLoadingTest, TheCpuDecoderEqualsAnIndependentEvaluation)
{
    // One lobe, a 4 x 4 x 4 colour table, binder index 1.5, a hue rotation of
    // 30 degrees, no flakes; numpy evaluated 50 direction pairs.
    PaintFile file(DECODE_CAR_PAINT_REFERENCE);
    CarPaintCPU decoder;
    ASSERT_TRUE(decoder.createFromRepresentationNode(
        file.paint("reference"), ColorSpec::sRGB_E(), bottomLeft, nullptr));
    EXPECT_EQ(decoder.m_hueRotation, 30.0f);
    // The comparison below takes the decoder's output as it is, so the output matrix has to be the
    // identity to within rounding.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_NEAR(decoder.m_colorMatrix[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
    std::ifstream in(DECODE_CAR_PAINT_VALUES);
    int pairs = 0;
    float view[3];
    float light[3];
    float expected[3];
    // A row holds nine numbers: view, light, then the three expected channels. Reading stops at
    // the end of the file or at the first number that does not parse, and the count of 50
    // afterwards catches a missing or shortened file.
    while (in >> view[0] >> view[1] >> view[2] >> light[0] >> light[1] >> light[2] >> expected[0]
        >> expected[1] >> expected[2]) {
        float values[3];
        decoder.evaluateBrdf(values, nullptr, light, view, nullptr, nullptr);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[c], expected[c], 1e-5f * std::fabs(expected[c]))
                << "pair " << pairs << " channel " << c;
        ++pairs;
    }
    EXPECT_EQ(pairs, 50);
}

TEST(CarPaintLoadingTest, TheCpuDecoderPassesTheModelErrorsOn)
{
    PaintFile file;
    for (const auto& [material, message] : damaged) {
        CarPaintCPU decoder;
        lumf::LumfRepresentationNode* node = file.paint(material);
        ASSERT_TRUE(node) << material;
        try {
            decoder.createFromRepresentationNode(node, ColorSpec::sRGB_E(), bottomLeft, nullptr);
            // Reached only when loading did not throw; ADD_FAILURE records that and lets the loop
            // go on to the next material.
            ADD_FAILURE() << material << " loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message) << material;
        }
    }
}

TEST(CarPaintLoadingTest, TheTextureDecoderRefusesDamagedPaints)
{
    PaintFile file;
    for (const auto& [material, message] : damaged) {
        CarPaintTextures decoder;
        EXPECT_FALSE(decoder.loadFromRepresentationNode(
            file.paint(material), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr))
            << material;
    }
}

TEST(CarPaintLoadingTest, SingleChannelFlakesCannotTakeTheOutputMatrix)
{
    // The fixture's flake patches have one channel: the colour conversion
    // of the patch atlas needs three, so the load fails with "Stride of
    // given range is too small" after the colour table was built.
    PaintFile file;
    CarPaintTextures decoder;
    EXPECT_FALSE(decoder.loadFromRepresentationNode(
        file.paint("paint"), ColorSpec::sRGB_E(), bottomLeft, ID_MIRAVEL_GLSL, nullptr));
    // The failed load leaves behind what it had built: the flake record with its one channel and
    // the colour table as first texture, but no shader code. A caller therefore has to go by the
    // return value, not by whether textures exist.
    EXPECT_EQ(decoder.data().m_flakes.m_channels, 1u);
    ASSERT_GE(decoder.getNumTextures(), 1u);
    EXPECT_EQ(decoder.getTexture(0).name, "BRDFcolors");
    EXPECT_TRUE(decoder.getShaderCode().empty());
}

TEST(CarPaintLoadingTest, BothDecodersNeedATriChromaticTarget)
{
    PaintFile file;
    // A spectral target of 31 wavelengths is not tri-chromatic, so both decoders must return false
    // even though the paint itself is complete.
    const ColorSpecPtr spectral = ColorSpec::makeSpectral(
        ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(31)), "spectral");
    CarPaintCPU cpu;
    EXPECT_FALSE(
        cpu.createFromRepresentationNode(file.paint("paint"), spectral, bottomLeft, nullptr));
    CarPaintTextures textures;
    EXPECT_FALSE(textures.loadFromRepresentationNode(
        file.paint("paint"), spectral, bottomLeft, ID_MIRAVEL_GLSL, nullptr));
}

} // namespace
} // namespace MIRAVEL::decode
