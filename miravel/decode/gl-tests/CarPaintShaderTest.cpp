/*
 * Compiles two car paint decoder shaders under several sets of switches and compares their
 * rendered output with the processor's evaluation of the same paint. Each render test fills a
 * texture decoder and a CPU decoder through one shared set-up function, so both start from the
 * same model values. The texture decoder is then built and handed to DecoderProgram, which draws
 * it under a single directional light, while evaluateBrdf gives the expected colour for the same
 * directions. The model has to be complete before DecoderProgram is constructed, because its
 * constructor reads the shader code, textures and uniforms once.
 */
#include "DecoderProgram.h"

#include <HeadlessGL.h>

#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShaderCode.h>
#include <miravel/mview/GLSLShader.h>

#include <lumf/resource/ColorSpec.h>

#include <ov/color/IdentityColorTransform.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using mview::test::GLTest;
using test::fragmentStage;
using test::lightCounts;

// Light set-ups that are combined with each set of decoder switches. The decoder's defines are
// appended directly, so the cube map entry has to end in a line break.
const std::vector<std::string> lightVariants
    = { lightCounts(1, 0, 0, 0, 0), lightCounts(0, 0, 0, 0, 1), lightCounts(2, 1, 1, 1, 2),
          lightCounts(0, 0, 0, 1, 0) + "#define USE_CUBE_MAP\n" };

// A failed compile is reported as a non-fatal failure, so the calling loops go on to the remaining
// variants. The message is put together after compile has run, which is why it can include the
// log.
void expectCompiles(const std::string& source, const std::string& what)
{
    mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
    fragment.setSource(source);
    std::string log;
    EXPECT_NO_THROW(fragment.compile(log)) << what << "\n" << log;
}

class CarPaintShaders : public GLTest { };

TEST_F(CarPaintShaders, TextsStartWithTheirMarkerLines)
{
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means that the text starts with the marker.
    EXPECT_EQ(carPaintShaderText().rfind("#line 1 2 // -- carpaint_lumf\n\n", 0), 0u);
    EXPECT_EQ(
        carPaint2ShaderText().rfind("#line 1 2 // -- cpa2_lumf\n// shadertype=glsl\n", 0), 0u);
}

TEST_F(CarPaintShaders, FirstGenerationCompilesInEveryVariant)
{
    for (const std::string& decoder : { std::string("#define NUM_LOBES 3\n#define NO_FLAKES\n"),
             std::string("#define NUM_LOBES 1\n"),
             std::string("#define NUM_LOBES 5\n#define AREA_FORESHORTENING\n") })
        for (const std::string& lights : lightVariants)
            expectCompiles(fragmentStage(lights + decoder, carPaintShaderText()), decoder + lights);
}

TEST_F(CarPaintShaders, SecondGenerationCompilesInEveryVariant)
{
    // The two coat switches are used together, once with MODEL_CT and once with MODEL_GGX; the
    // first two settings below leave the coat out.
    const std::string coat = "#define CLEARCOAT_LUMF\n#define CLEARCOAT_LUMF_NORMAL_ONLY\n";
    const std::vector<std::string> decoders = { std::string(
                                                    "#define NUM_LOBES 1\n#define NO_FLAKES\n")
            + "#define THETA_FI_SLICE_LUT_SIZE 64\n#define MODEL_CT\n",
        "#define NUM_LOBES 3\n#define THETA_FI_SLICE_LUT_SIZE 64\n#define MODEL_GGX\n",
        "#define NUM_LOBES 2\n" + coat + "#define THETA_FI_SLICE_LUT_SIZE 64\n#define MODEL_CT\n",
        "#define NUM_LOBES 2\n#define GEOMETRIC_NORMAL_TEST\n" + coat
            + "#define THETA_FI_SLICE_LUT_SIZE 64\n#define MODEL_GGX\n" };
    for (const std::string& decoder : decoders)
        for (const std::string& lights : lightVariants)
            expectCompiles(
                fragmentStage(lights + decoder, carPaint2ShaderText()), decoder + lights);
}

/// One Cook-Torrance lobe, a constant colour table, binder index 1.5, no
/// flakes, the identity output matrix.
void setUpFirstGeneration(
    DecoderBase& base, carpaint::CarPaintBase& settings, carpaint::CarPaintData& data)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    ASSERT_TRUE(base.initialize(pixels, mm, lumf::resource::ColorSpec::sRGB_E(),
        lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    data.m_brdf.model = 0;
    data.m_brdf.eta = 1.5f;
    data.m_brdf.lobeCount = 1;
    data.m_brdf.diffuse = 0.3f;
    data.m_brdf.lobes[0] = { 0.4f, 0.35f, 0.05f };
    carpaint::CarPaintColorTable& table = data.m_colorTable;
    table.m_tabulated = true;
    table.m_channels = 3;
    table.m_thetaHalfCount = 2;
    table.m_thetaDifferenceCount = 2;
    table.m_phiDifferenceCount = 2;
    table.m_stride = 4;
    table.m_values.clear();
    // Two steps along each of the three angles make 2 * 2 * 2 = 8 entries of three channels, 24
    // floats in all. The entries are equal, so the colour does not depend on which of them a
    // lookup reads or blends.
    for (int i = 0; i < 8; ++i)
        table.m_values.insert(table.m_values.end(), { 0.8f, 0.5f, 0.25f });
    data.m_flakes.makeEmpty(3);
    data.m_flakes.precompute(false, nullptr);
    // Only the diagonal is written, so the matrix is the identity as long as its other entries are
    // already zero.
    for (int i = 0; i < 3; ++i)
        settings.m_colorMatrix[i][i] = 1.0f;
}

TEST_F(CarPaintShaders, FirstGenerationRendersAsTheProcessorEvaluates)
{
    CarPaintTextures textures;
    setUpFirstGeneration(textures, textures, textures.data());
    textures.buildFromModel(ID_MIRAVEL_GLSL, nullptr);
    CarPaintCPU cpu;
    setUpFirstGeneration(cpu, cpu, cpu.data());
    // Has to follow buildFromModel, since the textures and uniforms are fetched during
    // construction and not again when rendering.
    test::DecoderProgram shading(textures, lightCounts(0, 0, 0, 0, 1));

    const float view[3] = { 0.0f, 0.0f, 1.0f };
    for (const float degrees : { 0.0f, 30.0f, 60.0f }) {
        const float theta = degrees * 3.14159265f / 180.0f;
        // A unit vector in the xz plane: 60 degrees gives about (0.866, 0, 0.5), with the view
        // along the normal.
        const float light[3] = { std::sin(theta), 0.0f, std::cos(theta) };
        const std::vector<float> picture = shading.renderDirectional(view, light, 4, 4);
        float expected[3];
        cpu.evaluateBrdf(expected, nullptr, light, view, nullptr, nullptr);
        for (int c = 0; c < 3; ++c) {
            // An expected value of zero would also make the tolerance below zero, and a black
            // picture would then pass.
            ASSERT_GT(expected[c], 0.0f);
            // The picture holds four floats per pixel, so 5 * 4 is the start of pixel 5, which is
            // column 1 of row 1 in the 4 x 4 image. The tolerance is relative, one part in a
            // thousand.
            EXPECT_NEAR(picture[std::size_t(5 * 4 + c)], expected[c], 1e-3f * expected[c])
                << degrees << " degrees, channel " << c;
        }
    }
}

/// One Cook-Torrance lobe without coat or flakes, a colour table varying
/// over both angles, identity colour transforms.
void setUpSecondGeneration(
    DecoderBase& base, cpa2::CarPaintBase& settings, cpa2::CarPaint2Data& data)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    ASSERT_TRUE(base.initialize(pixels, mm, lumf::resource::ColorSpec::sRGB_E(),
        lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    data.brdf.model = 0;
    data.brdf.lobeCount = 1;
    data.brdf.diffuse = 0.3f;
    data.brdf.lobes[0] = { 0.4f, 0.35f, 0.05f };
    // One entry of three channels: the same colour applies at whatever angles the table is read.
    // The resize has to come first, as copy_n writes straight into the table's storage.
    data.brdf.colorTable.resize(ov::ImageDimensions { 1, 1, 1, 3 });
    const float color[3] = { 0.75f, 0.5f, 0.25f };
    std::copy_n(color, 3, data.brdf.colorTable.getData());
    settings.colorTableTransform = std::make_shared<ov::IdentityColorTransform>(3);
    settings.flakeTransform = std::make_shared<ov::IdentityColorTransform>(3);
}

TEST_F(CarPaintShaders, SecondGenerationRendersAsTheProcessorEvaluates)
{
    Cpa2Textures textures;
    setUpSecondGeneration(textures, textures, textures.data());
    textures.buildFromModel(ID_MIRAVEL_GLSL, 10.0f, 10.0f, nullptr);
    Cpa2CPU cpu;
    setUpSecondGeneration(cpu, cpu, cpu.data());
    // Called after the model has been filled and before the first evaluateBrdf, so that the
    // evaluation works from the values set above.
    cpu.updateFromModel();
    test::DecoderProgram shading(textures, lightCounts(0, 0, 0, 0, 1));

    const float view[3] = { 0.0f, 0.0f, 1.0f };
    for (const float degrees : { 0.0f, 30.0f, 60.0f }) {
        const float theta = degrees * 3.14159265f / 180.0f;
        const float light[3] = { std::sin(theta), 0.0f, std::cos(theta) };
        const std::vector<float> picture = shading.renderDirectional(view, light, 4, 4);
        float expected[3];
        cpu.evaluateBrdf(expected, nullptr, light, view, nullptr, nullptr);
        for (int c = 0; c < 3; ++c) {
            ASSERT_GT(expected[c], 0.0f);
            // No cosine is multiplied in on either side: under a white irradiance of 1 the pixel
            // has to equal the result of evaluateBrdf as it stands.
            EXPECT_NEAR(picture[std::size_t(5 * 4 + c)], expected[c], 1e-3f * expected[c])
                << degrees << " degrees, channel " << c;
        }
    }
}

} // namespace
} // namespace MIRAVEL::decode
