/*
 * Builds GLSL programs from the lighting code's text fragments and checks them on a real GL
 * context. One test only compiles: it joins defines, prelude, lighting code, optional shadow code
 * and a small material in the order GLSL needs, for several mixes of lights. The other two draw a
 * screen-filling quad into a tiny float target, where each pixel column works out one case, and
 * compare the pixels read back with values computed by hand. They set the viewport, depth test and
 * blending themselves, because GL state outlives a single test.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/ShadowShaderCode.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <string>

namespace MIRAVEL::mview {
namespace {

using SceneLightingCode = test::GLTest;

// The cases fill this by position, so the order of the members matters: { 0, 0, 0, 1, 0 } means
// one quad light.
struct LightCounts {
    int point, spot, surfel, quad, directional;
};

// Kinds without lights are defined as 0 and not left out, because GLSL does not take an undefined
// name in an #if as 0. The closing line break lets further defines follow directly.
std::string countDefines(const LightCounts& counts)
{
    return "#define NUM_POINT_LIGHTS " + std::to_string(counts.point) + "\n#define NUM_SPOT_LIGHTS "
        + std::to_string(counts.spot) + "\n#define NUM_SURFEL_LIGHTS "
        + std::to_string(counts.surfel) + "\n#define NUM_QUAD_LIGHTS " + std::to_string(counts.quad)
        + "\n#define NUM_DIR_LIGHTS " + std::to_string(counts.directional)
        + "\n#define NUM_POINT_LIGHTS_AMBIENT 0\n";
}

/// What the program generator writes for shadows: one map of each kind and
/// the index arrays of the kinds that have lights.
std::string shadowDefines(const LightCounts& counts)
{
    std::string text = "#define USE_SHADOW_MAPPING\n#define NUM_DIR_SHADOW_MAPS 1\n"
                       "#define NUM_SP_SHADOW_MAPS 1\n#define NUM_PT_SHADOW_MAPS 1\n";
    // Writes one constant array; a count of 2 gives "const int i_ptlight_shadow[2] = int[](0,
    // 0);". A count of 0 writes nothing, since GLSL has no arrays of length zero. Each entry is 0,
    // the one valid index when there is a single map of each kind.
    const auto indices = [&](const char* name, int count) {
        if (count == 0)
            return;
        text += std::string("const int ") + name + "[" + std::to_string(count) + "] = int[](0";
        for (int i = 1; i < count; ++i)
            text += ", 0";
        text += ");\n";
    };
    indices("i_ptlight_shadow", counts.point);
    indices("i_splight_shadow", counts.spot);
    indices("i_srflight_shadow", counts.surfel);
    indices("i_quadlight_shadow", counts.quad);
    indices("i_dirlight_shadow", counts.directional);
    return text;
}

/// A material that calls every function the lighting code offers for the
/// present light kinds.
const char* const kMinimalMaterial = R"GLSL(
void main()
{
    Surfel s = getSurfel(normalize(-v_pos_world));
    vec3 sum = vec3(getGlobalShadow(v_pos_world, s.normal));
#if NUM_POINT_LIGHTS > 0
    sum += extractPointLightParams(0, s).irradiance;
#endif
#if NUM_SPOT_LIGHTS > 0
    sum += extractSpotLightParams(0, s).irradiance;
#endif
#if NUM_SURFEL_LIGHTS > 0
    sum += extractSurfelLightParams(0, s).irradiance;
#endif
#if NUM_QUAD_LIGHTS > 0
    sum += shadowedQuadLightIrradiance(0, s);
#endif
#if NUM_DIR_LIGHTS > 0
    sum += extractDirLightParams(0, s).irradiance;
#endif
    FragColor = vec4(sum, 1.0);
}
)GLSL";

// Each case is compiled twice, without and with shadows. Nothing is linked or drawn, so no vertex
// shader or uniforms are needed.
TEST_F(SceneLightingCode, CompilesWithAMinimalMaterialForEachLightKindWithAndWithoutShadows)
{
    const struct {
        LightCounts counts;
        const char* defines;
    } cases[] = {
        { { 0, 0, 0, 0, 1 }, "" },
        { { 1, 0, 0, 0, 0 }, "" },
        { { 0, 0, 0, 1, 0 }, "" },
        { { 2, 1, 1, 1, 1 },
            "#define NO_POINT_LIGHT_ATTENUATION\n#define HAS_AMBIENT\n#define CPA_LIGHT_SIZES\n" },
    };
    for (const auto& [counts, defines] : cases)
        for (bool shadows : { false, true }) {
            // The #version line has to open the source, and the defines must come before the code
            // whose #if lines read them.
            std::string text = "#version 400\n" + countDefines(counts) + defines;
            if (shadows)
                text += shadowDefines(counts);
            text += std::string(kCommonFragmentPrelude) + kLightingBasicsCode;
            if (shadows)
                text += pointShadowShaderCode(1) + spotShadowShaderCode(1)
                    + directionalShadowShaderCode(1);
            // GLSL wants functions declared before they are called, so the material comes last,
            // after all the code it uses.
            text
                += std::string(kShadowWeightingCode) + kLightingCalculationsCode + kMinimalMaterial;
            GLSLShader shader(GL_FRAGMENT_SHADER);
            shader.setSource(text);
            std::string log;
            // A failed compile does not stop the loops; the message names the light mix, the extra
            // defines and the shadow switch, followed by the compiler's log.
            EXPECT_NE(shader.compile(log), 0u)
                << "lights (" << counts.point << ", " << counts.spot << ", " << counts.surfel
                << ", " << counts.quad << ", " << counts.directional << ") " << defines
                << ", shadows " << shadows << ": " << log;
        }
}

TEST_F(SceneLightingCode, QuadFactorFollowsLambertsPolygonFormulaAndClipsAtTheTangentPlane)
{
    // Seen from the origin with normal +z: a 2 x 2 square at height 1, the
    // same square wound the other way, a square in the plane y = 1 that
    // reaches from z = -1 to z = 1 (corner 0 hidden) and a square below.
    const std::array<std::array<float, 3>, 16> corners { {
        { 1, -1, 1 },
        { 1, 1, 1 },
        { -1, 1, 1 },
        { -1, -1, 1 },
        { -1, -1, 1 },
        { -1, 1, 1 },
        { 1, 1, 1 },
        { 1, -1, 1 },
        { 1, 1, -1 },
        { -1, 1, -1 },
        { -1, 1, 1 },
        { 1, 1, 1 },
        { 1, -1, -1 },
        { 1, 1, -1 },
        { -1, 1, -1 },
        { -1, -1, -1 },
    } };
    // Lambert: 4 atan(1/sqrt 2)/sqrt 2 for the square; for the visible half
    // of the straddling one the integral of z/(x^2 + 1 + z^2)^2 over
    // [-1, 1] x [0, 1], atan(1) - atan(1/sqrt 2)/sqrt 2.
    const double square = 4.0 * std::atan(1.0 / std::sqrt(2.0)) / std::sqrt(2.0);
    // About 0.3502.
    const double half = std::atan(1.0) - std::atan(1.0 / std::sqrt(2.0)) / std::sqrt(2.0);
    // The factor is signed by the winding, while the irradiance stops at zero: the reversed square
    // gives -1.7408 and 0. With unit radiances the two agree wherever the factor is positive.
    // There is no division by pi, so the square's 1.7408 corresponds to a form factor of about
    // 0.554.
    const struct {
        double factor;
        double irradiance;
    } expected[] = { { square, square }, { -square, 0.0 }, { half, half }, { 0.0, 0.0 } };
    // Checks the reference formula itself before any drawing relies on it.
    ASSERT_NEAR(square, 1.7408395, 1e-7);

    // Pixel centres lie at 0.5, 1.5, 2.5 and 3.5, so the cast to int picks quad lights 0 to 3, one
    // per pixel. Red carries the signed factor and green the irradiance.
    test::FullScreenProgram program(
        std::string("#define NUM_POINT_LIGHTS 0\n#define NUM_SPOT_LIGHTS 0\n"
                    "#define NUM_SURFEL_LIGHTS 0\n#define NUM_QUAD_LIGHTS 4\n"
                    "#define NUM_DIR_LIGHTS 0\n#define FLT_MIN 1.175494351e-38\n")
        + kLightingBasicsCode
        + "void main() {\n"
          "  int i = int(gl_FragCoord.x);\n"
          "  FragColor = vec4(quadLightIrradianceFactor(i, vec3(0.0), vec3(0.0, 0.0, 1.0)),\n"
          "    quadLightIrradianceForGivenSurfel(i, vec3(0.0), vec3(0.0, 0.0, 1.0)).g, 0.0, "
          "1.0);\n}\n");
    Framebuffer target;
    // Float storage keeps the negative factor and values above 1, which a normalised format would
    // clamp.
    test::makeFloatTarget(target, 4, 1);
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, 4, 1);
    // Earlier tests of the program may leave these on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    GLSLShaderProgram& shader = program.program();
    // Uniform values go to the program in use, so this comes before the arrays are set.
    shader.use();
    // Four corners for each of four lights make 16 vectors, passed as one run of 48 floats;
    // corners 4i to 4i + 3 belong to light i.
    shader.setUniform3fArray(
        shader.getUniformLocation("v_quadlight_vertices"), corners[0].data(), 16);
    const std::array<float, 12> radiances { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    shader.setUniform3fArray(
        shader.getUniformLocation("v_quadlight_radiances"), radiances.data(), 4);
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    shader.unbind();
    // The call takes only a size and no target, so it has to come before the target is unbound.
    const ov::Image<float> pixels = test::readFramebuffer(4, 1);
    target.unbind();

    for (std::uint64_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(pixels(i, 0, 0, 0), expected[i].factor, 1e-5) << "quad " << i;
        EXPECT_NEAR(pixels(i, 0, 0, 1), expected[i].irradiance, 1e-5) << "quad " << i;
    }
}

TEST_F(SceneLightingCode, FrameHelpersOfThePreludeTakeTheFrameFirstAsTheShadowLookupsDo)
{
    // The incoming vertices serve directly as clip-space positions, so no matrices have to be set
    // up.
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\nout vec3 texCoord;\n"
                     "void main() { texCoord = in_vertex; gl_Position = vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    // A frame whose axes are the world's y, z and x: a frame-last reading
    // of either helper gives another vector.
    fragment.setSource(std::string("#version 400\n") + kCommonFragmentPrelude
        + "void main() {\n"
          "  vec3 x = vec3(0.0, 1.0, 0.0);\n  vec3 y = vec3(0.0, 0.0, 1.0);\n"
          "  vec3 z = vec3(1.0, 0.0, 0.0);\n"
          "  vec3 v = vec3(1.0, 2.0, 3.0);\n"
          "  FragColor = int(gl_FragCoord.x) == 0 ? vec4(fromSystem(x, y, z, v), 1.0)\n"
          "                                       : vec4(toSystem(x, y, z, v), 1.0);\n}\n");
    GLSLShaderProgram program;
    // The program gets the shaders by address; as they are declared before it, they outlive it.
    program.setVertexShader(&vertex);
    program.setFragmentShader(&fragment);
    // GL fixes attribute locations when a program is linked, so the names are given before the
    // first use.
    program.setAttributeNames({ "in_vertex" });
    Framebuffer target;
    test::makeFloatTarget(target, 2, 1);
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, 2, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program.use();
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    program.unbind();
    const ov::Image<float> pixels = test::readFramebuffer(2, 1);
    target.unbind();
    program.release();

    // fromSystem sums the axes weighted by v: 1 * (0, 1, 0) + 2 * (0, 0, 1) + 3 * (1, 0, 0) = (3,
    // 1, 2). toSystem takes the dot products of v with x, y and z, which are 2, 3 and 1. A mix-up
    // of the two helpers would therefore show as well.
    const std::array<std::array<float, 3>, 2> expected { { { 3, 1, 2 }, { 2, 3, 1 } } };
    for (std::uint64_t i = 0; i < 2; ++i)
        for (std::uint64_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(pixels(i, 0, 0, k), expected[i][k])
                << (i == 0 ? "fromSystem" : "toSystem") << ", channel " << k;
}

} // namespace
} // namespace MIRAVEL::mview
