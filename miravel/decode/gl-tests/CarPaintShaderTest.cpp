#include <HeadlessGL.h>

#include <miravel/decode/CarPaintShaderCode.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/SceneLightingCode.h>

#include <GL/glew.h>

#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using mview::test::GLTest;

/// The fragment stage as the renderer assembles it: its light counts, the
/// decoder's defines, the common prelude and light code, the model, a main.
std::string fragmentStage(
    const std::string& lightDefines, const std::string& decoderDefines, const std::string& model)
{
    return "#version 400\n" + lightDefines + decoderDefines + mview::kCommonFragmentPrelude
        + mview::kLightingBasicsCode + mview::kShadowWeightingCode
        + mview::kLightingCalculationsCode + model
        + "\n\nvoid main() { FragColor = shade_btf(); }\n";
}

std::string lightCounts(int point, int spot, int surfel, int quad, int dir)
{
    return "#define NUM_POINT_LIGHTS " + std::to_string(point) + "\n#define NUM_SPOT_LIGHTS "
        + std::to_string(spot) + "\n#define NUM_SURFEL_LIGHTS " + std::to_string(surfel)
        + "\n#define NUM_QUAD_LIGHTS " + std::to_string(quad) + "\n#define NUM_DIR_LIGHTS "
        + std::to_string(dir) + "\n";
}

const std::vector<std::string> lightVariants
    = { lightCounts(1, 0, 0, 0, 0), lightCounts(0, 0, 0, 0, 1), lightCounts(2, 1, 1, 1, 2),
          lightCounts(0, 0, 0, 1, 0) + "#define USE_CUBE_MAP\n" };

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
            expectCompiles(fragmentStage(lights, decoder, carPaintShaderText()), decoder + lights);
}

TEST_F(CarPaintShaders, SecondGenerationCompilesInEveryVariant)
{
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
            expectCompiles(fragmentStage(lights, decoder, carPaint2ShaderText()), decoder + lights);
}

} // namespace
} // namespace MIRAVEL::decode
