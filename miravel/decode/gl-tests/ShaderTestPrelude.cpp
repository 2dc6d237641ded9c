/*
 * Assembles complete fragment shaders around a decoder's code and draws them on a flat,
 * screen-filling surface. fragmentStage joins the source text, FlatSurfaceProgram links it with
 * the fixed vertex stage and leaves the program in use with default matrices and camera, and
 * render draws into a float framebuffer and reads it back. Callers set their own uniforms and
 * textures between construction and render.
 */
#include "ShaderTestPrelude.h"

#include <HeadlessGL.h>

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <GL/glew.h>

namespace MIRAVEL::decode::test {

// Positions go straight to clip space, so no camera matrix takes part; the view comes from
// v4_center_of_proj alone. The names of the outputs have to match the inputs of the fragment code,
// or linking fails.
const char* const kFlatSurfaceVertexStage = R"(#version 400 core
layout(location = 0) in vec2 in_vertex;
layout(location = 1) in vec2 in_texCoord;
out vec3 v_tangent_world;
out vec3 v_pos_world;
out vec3 v_normal_world;
out vec3 texCoord;
void main()
{
    gl_Position = vec4(in_vertex, 0.0, 1.0);
    v_tangent_world = vec3(1.0, 0.0, 0.0);
    v_normal_world = vec3(0.0, 0.0, 1.0);
    v_pos_world = vec3(in_texCoord, 0.0);
    texCoord = vec3(in_texCoord, 0.0);
}
)";

// Uses M_1_PI, Surfel and multMaterialLight without defining them, so it must follow the
// renderer's code, as fragmentStage places it. Light is summed without the diffuse colour, which
// is multiplied in once at the end: L.z = 0.5 with full transmission and irradiance 1 adds about
// 0.159. Lights below the surface add nothing. u_test_diffuse has no initial value and stays black
// until set.
const char* const kLambertTestModel = R"(
uniform vec3 u_test_diffuse;
uniform float u_test_alpha = 1.0;
uniform float u_test_internal_reflection = 0.0;
struct viewdata {
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 V;
    vec3 diffuse;
    float alpha;
    float coating_internal_reflection_amount;
};
void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    vd.n = vec3(0.0, 0.0, 1.0);
    vd.t = vec3(1.0, 0.0, 0.0);
    vd.b = vec3(0.0, 1.0, 0.0);
    vd.V = wo;
    vd.diffuse = u_test_diffuse;
    vd.alpha = u_test_alpha;
    vd.coating_internal_reflection_amount = u_test_internal_reflection;
}
struct RenderingIntegralData {
    vec3 diffuse_refl_light;
};
RenderingIntegralData renderingIntegralInit()
{
    RenderingIntegralData data;
    data.diffuse_refl_light = vec3(0.0);
    return data;
}
void renderingIntegralAdd(inout RenderingIntegralData data, viewdata vd, vec3 L,
    float transmission, vec3 irradiance, float solidAngle, vec2 uv)
{
    if (L.z < 0.0)
        return;
    data.diffuse_refl_light += L.z * transmission * M_1_PI * irradiance;
}
void renderingIntegralAddDiffuse(inout RenderingIntegralData data, float f, vec3 radiance)
{
    data.diffuse_refl_light += f * M_1_PI * radiance;
}
void renderingIntegralAddScaled(
    inout RenderingIntegralData data, float scale, RenderingIntegralData other)
{
    data.diffuse_refl_light += scale * other.diffuse_refl_light;
}
vec3 renderingIntegralGetResult(RenderingIntegralData data, viewdata vd)
{
    return multMaterialLight(vd.diffuse, data.diffuse_refl_light);
}
vec3 surfelGetModelNormal(Surfel surfel, viewdata vd, vec3 t, vec3 b, vec3 n) { return n; }
vec3 btf_prefiltered(viewdata vd, vec2 uv, vec3 n, vec3 t, vec3 b, vec3 v) { return vec3(0.0); }
vec3 shadow(viewdata vd, vec3 L) { return vec3(0.0); }
)";

// The leading newline keeps main off the decoder code's last line, which might be a preprocessor
// line.
const char* const kShadeBtfMain = "\nvoid main() { FragColor = shade_btf(); }\n";

std::string fragmentStage(
    const std::string& defines, const std::string& decoderCode, const std::string& main)
{
    // GLSL wants #version before everything else, and macros only affect text below them, so
    // `defines` precedes the renderer's code. `main` comes last because it calls shade_btf().
    return std::string("#version 400 core\n") + defines + "\n" + mview::kCommonFragmentPrelude
        + mview::kLightingBasicsCode + mview::kShadowWeightingCode
        + mview::kLightingCalculationsCode + "\n" + decoderCode + main;
}

std::string lightCounts(int point, int spot, int surfel, int quad, int dir)
{
    // All five macros are written even for a count of 0. The arguments share one type, so swapping
    // two compiles without a warning.
    return "#define NUM_POINT_LIGHTS " + std::to_string(point) + "\n#define NUM_SPOT_LIGHTS "
        + std::to_string(spot) + "\n#define NUM_SURFEL_LIGHTS " + std::to_string(surfel)
        + "\n#define NUM_QUAD_LIGHTS " + std::to_string(quad) + "\n#define NUM_DIR_LIGHTS "
        + std::to_string(dir) + "\n";
}

FlatSurfaceProgram::FlatSurfaceProgram(const std::string& fragmentSource)
{
    m_vertex.setSource(kFlatSurfaceVertexStage);
    m_fragment.setSource(fragmentSource);
    // The program receives pointers to the member shaders. They are declared before it and
    // therefore outlive it.
    m_program.setVertexShader(&m_vertex);
    m_program.setFragmentShader(&m_fragment);
    // Listed in the order of the layout locations 0 and 1 in the vertex stage.
    m_program.setAttributeNames({ "in_vertex", "in_texCoord" });
    std::string log;
    m_program.link(log);
    // Has to come before the uniforms below, which go to the program in use.
    m_program.use();
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    m_program.setUniformMatrix3f(location("m33_mat_to_rspace"), identity, true);
    m_program.setUniformMatrix3f(location("m33_light_to_rspace"), identity, true);
    const float above[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
    m_program.setUniform4f(location("v4_center_of_proj"), above);
}

// Does not call use(), so this object's program must still be the current one. The viewport stays
// changed afterwards.
ov::Image<float> FlatSurfaceProgram::render(int width, int height)
{
    if (height == 0)
        height = width;
    mview::Framebuffer target;
    target.create({ width, height }, GL_RGBA32F, false, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, width, height);
    // The screen-filling triangle runs clockwise: let it face the viewer,
    // as the surface it stands for does.
    glFrontFace(GL_CW);
    {
        mview::ScreenAlignedQuad quad;
        quad.drawGL();
    }
    // Back to GL's default winding, so that later drawing is not affected.
    glFrontFace(GL_CCW);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Reads the bound framebuffer, so it has to run before unbind().
    ov::Image<float> picture = mview::test::readFramebuffer(width, height);
    target.unbind();
    return picture;
}

} // namespace MIRAVEL::decode::test
