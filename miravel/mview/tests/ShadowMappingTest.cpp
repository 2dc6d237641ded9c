/*
 * Tests shadow mapping from the light projection and the generated shader code to the GL state
 * around a depth pass. The tests without GL check where a box lands in the map and what the shader
 * code is when there are no maps. The GL tests link the generated code, inspect the depth texture,
 * read back uniforms and texture units, and run the shared pass with callbacks that record the
 * state they find. Those that change bindings or switches put them back before they end.
 */
#include "HeadlessGL.h"

#include <miravel/mview/BasicDirLightShadowMapping.h>
#include <miravel/mview/DirectionalShadowProjection.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowShaderCode.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {
namespace {

// Applies a row-major matrix, with element (r, c) at 4 * r + c, to a point taken as a column with
// w = 1, then divides by the resulting w.
std::array<float, 3> transform(const ShadowMatrix& m, const Vec3f& p)
{
    std::array<float, 4> out {};
    for (std::size_t r = 0; r < 4; ++r)
        out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
    return { out[0] / out[3], out[1] / out[3], out[2] / out[3] };
}

TEST(DirectionalShadowProjection, BoxCentreLandsMidMapAndEveryCornerInside)
{
    const std::array<Vec3f, 2> box { Vec3f { -1, -1, -1 }, Vec3f { 1, 1, 1 } };
    // Makes the diagonal direction unit length, as the others are; the last one has 0.36 + 0.64 =
    // 1.
    const float r = 1 / std::sqrt(3.0f);
    const struct {
        const char* title;
        Vec3f direction;
    } cases[] = {
        { "from +z", { 0, 0, 1 } },
        { "from the diagonal", { r, r, r } },
        { "from -x", { -1, 0, 0 } },
        { "from below", { 0, -0.6f, -0.8f } },
    };
    for (const auto& test : cases) {
        const DirectionalShadowProjection projection
            = directionalShadowProjection(box, test.direction);
        // Map coordinates run from 0 to 1 on all three axes, so the centre of the box belongs at
        // 0.5 in x, y and depth.
        const auto centre = transform(projection.lightMatrix, { 0, 0, 0 });
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[std::size_t(k)], 0.5f, 1e-5f) << test.title << ", axis " << k;
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the counter picks the sign of one axis: corner 5, binary 101, is (1, -1,
            // 1).
            const Vec3f p { corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                corner & 4 ? 1.0f : -1.0f };
            const auto q = transform(projection.lightMatrix, p);
            for (int k = 0; k < 3; ++k) {
                // The bounds are strict, so a corner exactly on the border of the map or of the
                // depth range fails; the projection has to leave a margin around the box.
                EXPECT_GT(q[std::size_t(k)], 0.0f) << test.title << ", corner " << corner;
                EXPECT_LT(q[std::size_t(k)], 1.0f) << test.title << ", corner " << corner;
            }
        }
        // Nearer the light means smaller depth.
        const Vec3f towardsLight { test.direction[0] * 0.5f, test.direction[1] * 0.5f,
            test.direction[2] * 0.5f };
        // The direction points from the scene to the light, so half a unit along it is closer to
        // the light. The order matters because the maps compare with GL_LEQUAL, where the smaller
        // depth wins.
        EXPECT_LT(transform(projection.lightMatrix, towardsLight)[2], centre[2]) << test.title;
    }
}

TEST(ShadowShaderCode, WithoutMapsEachKindIsItsStub)
{
    // The three stubs share this parameter list and return 1.0 whatever the arguments, so lighting
    // code can call them the same way with or without maps. The comparison covers the whole text,
    // spacing and final newline included.
    const char* const tail = "(int iShadowIndex, vec3 v3PosLight, vec3 vPosWorld, vec3 "
                             "vNormalWorld, float fDotNL, float fLightSize) { return 1.0; }\n";
    EXPECT_EQ(directionalShadowShaderCode(0), std::string("float determineShadowDir") + tail);
    EXPECT_EQ(pointShadowShaderCode(0), std::string("float determineShadowPoint") + tail);
    EXPECT_EQ(spotShadowShaderCode(0), std::string("float determineShadowSpot") + tail);
}

/// Stand-ins for the lighting code's constants and frame helpers.
const char* const kLightingConstants
    = "const vec2 poissonDisk8[8] = vec2[](vec2(0.1018862, -0.719519), "
      "vec2(0.6735477, -0.254362), vec2(-0.6029179, -0.3709946), "
      "vec2(0.01005336, 0.1346124), vec2(-0.8892189, 0.2655827), "
      "vec2(0.4698464, 0.6250477), vec2(-0.156694, 0.6212106), "
      "vec2(0.9676462, 0.2208032));\n"
      "uniform float f_shadow_map_bias;\n"
      "void ONB(vec3 n, out vec3 x, out vec3 y) { x = normalize(abs(n.x) > 0.9 ? cross(n, "
      "vec3(0.0, 1.0, 0.0)) : cross(n, vec3(1.0, 0.0, 0.0))); y = cross(n, x); }\n"
      "vec3 fromSystem(vec3 x, vec3 y, vec3 z, vec3 v) { return v.x * x + v.y * y + v.z * z; "
      "}\n";

using ShadowCodeCompiles = test::GLTest;

TEST_F(ShadowCodeCompiles, EveryKindLinksWithAndWithoutMaps)
{
    const struct {
        std::string (*code)(std::size_t);
        const char* name;
    } kinds[] = {
        { directionalShadowShaderCode, kDirectionalShadowFunction },
        { pointShadowShaderCode, kPointShadowFunction },
        { spotShadowShaderCode, kSpotShadowFunction },
    };
    // Three kinds times three map counts gives nine programs. Zero takes the stub path, while one
    // and three take the path with maps.
    for (const auto& kind : kinds)
        for (std::size_t maps : { std::size_t(0), std::size_t(1), std::size_t(3) }) {
            // Both shaders are declared before the program that points to them, so they outlive it
            // in each round.
            GLSLShader vertex(GL_VERTEX_SHADER);
            vertex.setSource("#version 400\nin vec3 in_vertex;\nout vec3 v_pos_world;\n"
                             "void main() { v_pos_world = in_vertex; gl_Position = "
                             "vec4(in_vertex, 1.0); }\n");
            GLSLShader fragment(GL_FRAGMENT_SHADER);
            // The order of the pieces matters: #version has to come first, and GLSL needs the
            // constants and helpers declared before the shadow function, and that function before
            // main.
            fragment.setSource(std::string("#version 400\n") + kLightingConstants
                + "in vec3 v_pos_world;\nout vec4 FragColor;\n" + kind.code(maps)
                + "void main() { FragColor = vec4(" + kind.name
                + "(0, vec3(0.0, 0.0, 2.0), v_pos_world, vec3(0.0, 0.0, 1.0), 0.5, 0.1)); }\n");
            GLSLShaderProgram program;
            program.setVertexShader(&vertex);
            program.setFragmentShader(&fragment);
            program.setAttributeNames({ "in_vertex" });
            std::string log;
            // The log is streamed only after link has run, so a failure message shows what link
            // wrote before it threw.
            EXPECT_NO_THROW(program.link(log)) << kind.name << ", " << maps << " maps: " << log;
            program.release();
        }
}

using DirectionalShadowMapping = test::GLTest;

TEST_F(DirectionalShadowMapping, MapsAreComparingDepthTexturesOfTheMapSize)
{
    BasicDirLightShadowMapping technique(64);
    const std::shared_ptr<ShadowMap> map = technique.createTextures();
    ASSERT_NE(dynamic_cast<DirLightShadowMap*>(map.get()), nullptr);
    ASSERT_NE(map->getTexture(), 0u);
    // The level and parameter queries below act on the texture bound to the active unit, so the
    // map is bound first and unbound at the end.
    glBindTexture(GL_TEXTURE_2D, map->getTexture());
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 64);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 64);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_DEPTH_COMPONENT24);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &value);
    // In this mode a shadow sampler returns the result of a comparison instead of the stored
    // depth. With GL_LEQUAL and a stored depth of 0.5, a reference of 0.4 passes and gives 1,
    // while 0.6 gives 0.
    EXPECT_EQ(value, GL_COMPARE_REF_TO_TEXTURE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    // Clamping keeps a lookup just outside the map from wrapping round to depths on the opposite
    // side.
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    // This filter uses no mipmaps, so the texture is complete with level 0 alone, and it lets the
    // comparison results of neighbouring texels blend.
    EXPECT_EQ(value, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each map's texture must land on its own unit from the counter on and its
// matrix in the same slot, or a light is shadowed through another's map.
TEST_F(DirectionalShadowMapping, UniformsBindEachMapAtItsSlotFromTheCounterOn)
{
    BasicDirLightShadowMapping technique(16);
    const std::shared_ptr<ShadowMap> first = technique.createTextures();
    const std::shared_ptr<ShadowMap> second = technique.createTextures();
    // Every element gets its own value, 0 to 15 in the first map and 100 to 115 in the second, so
    // a swapped map or a transposed matrix shows in the read-back.
    for (std::size_t i = 0; i < 16; ++i) {
        first->lightMatrix[i] = static_cast<float>(i);
        second->lightMatrix[i] = static_cast<float>(100 + i);
    }
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\nvoid main() { gl_Position = "
                     "vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    // The shader calls the function for index 0 and index 1 and uses both results, which keeps
    // both samplers and both matrices active. An element that was optimised away would have no
    // location to query.
    fragment.setSource(std::string("#version 400\n") + kLightingConstants + "out vec4 FragColor;\n"
        + directionalShadowShaderCode(2)
        + "void main() { FragColor = vec4(determineShadowDir(0, vec3(0.0), vec3(0.1), "
          "vec3(0.0, 0.0, 1.0), 0.5, 0.0) + determineShadowDir(1, vec3(0.0), vec3(0.1), "
          "vec3(0.0, 0.0, 1.0), 0.5, 0.0)); }\n");
    GLSLShaderProgram program;
    program.setVertexShader(&vertex);
    program.setFragmentShader(&fragment);
    program.setAttributeNames({ "in_vertex" });
    std::string log;
    ASSERT_NO_THROW(program.link(log)) << log;
    // Uniforms are set on the program in use, so it has to be current before setUniforms.
    program.use();
    // The counter is passed by reference and moves on by one for each map, so two maps take units
    // 3 and 4 and leave 5 for the next user. Starting above 0 exposes code that ignores the
    // counter.
    int unit = 3;
    technique.setUniforms({ first.get(), second.get() }, program, unit);
    EXPECT_EQ(unit, 5);
    const GLuint id = static_cast<GLuint>(program.getId());
    GLint sampler = -1;
    glGetUniformiv(id, glGetUniformLocation(id, "shadowMapsDir[0]"), &sampler);
    EXPECT_EQ(sampler, 3);
    glGetUniformiv(id, glGetUniformLocation(id, "shadowMapsDir[1]"), &sampler);
    EXPECT_EQ(sampler, 4);
    GLint bound = 0;
    // The 2D binding query reports the active unit only, so each unit is selected before it is
    // asked.
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), first->getTexture());
    glActiveTexture(GL_TEXTURE4);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), second->getTexture());
    // Read back column-major: element (r, c) of the row-major map matrix.
    std::array<float, 16> matrix {};
    glGetUniformfv(id, glGetUniformLocation(id, "m44MVPsShadowDir[1]"), matrix.data());
    // GL returns element (r, c) at 4 * c + r. Index 12 is therefore row 0, column 3, which is
    // lightMatrix[3] = 103; an upload without transposing would give 112 here. Index 1 is row 1,
    // column 0, or 104.
    EXPECT_EQ(matrix[4 * 3 + 0], second->lightMatrix[3]);
    EXPECT_EQ(matrix[1], second->lightMatrix[4]);
    glGetUniformfv(id, glGetUniformLocation(id, "m44MVPsShadowDir[0]"), matrix.data());
    // Index 9 is row 1, column 2, which is element 6 of the first map and has the value 6.
    EXPECT_EQ(matrix[4 * 2 + 1], first->lightMatrix[6]);
    int unchanged = 7;
    // With no maps, no texture unit is taken and the counter keeps its value.
    technique.setUniforms({}, program, unchanged);
    EXPECT_EQ(unchanged, 7);
    // Both units are emptied and unit 0 is made active again, so later texture calls do not land
    // on unit 4.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    program.unbind();
    program.release();
}

/// Opens the shared pass to the test.
class PassTechnique : public ShadowMappingTechnique {
public:
    using ShadowMappingTechnique::runShadowPass;
    using ShadowMappingTechnique::ShadowMappingTechnique;
    // Borrows the directional technique to create a map of the same size. The temporary technique
    // is gone on return, while the shared pointer keeps the map.
    std::shared_ptr<ShadowMap> createTextures() override
    {
        return BasicDirLightShadowMapping(getMapSize()).createTextures();
    }
    // Left empty because the tests call runShadowPass directly with their own drawing callback.
    void renderShadowMap(
        const ShadowDrawCallback&, const ShadowBox&, const Light&, ShadowMap&, bool) override
    {
    }
    ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>&) const override { return {}; }
    void setUniforms(const std::vector<ShadowMap*>&, GLSLShaderProgram&, int&) override { }
};

using ShadowPass = test::GLTest;

// The pass must draw into the map at its size and leave the caller's target
// as it was, also when drawing fails; otherwise the frame after a shadow
// update goes to the shadow framebuffer.
TEST_F(ShadowPass, DrawsIntoTheMapAndRestoresTheCallersTargetEvenWhenDrawingThrows)
{
    PassTechnique technique(32);
    const std::shared_ptr<ShadowMap> map = technique.createTextures();
    // The fixture's own framebuffer and viewport are saved first, since the test replaces the draw
    // framebuffer and has to hand both back.
    GLint fixtureFramebuffer = 0;
    std::array<GLint, 4> fixtureViewport {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fixtureFramebuffer);
    glGetIntegerv(GL_VIEWPORT, fixtureViewport.data());
    GLuint callerFramebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &callerFramebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // The caller's target is 8 by 8 and the map 32 by 32, so the viewport seen inside the pass
    // shows whose size is in effect.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, callerFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The draw buffer is part of the framebuffer's state, so this gives the caller's target a
    // value that differs from the GL_NONE expected inside the pass.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_CULL_FACE);
    const struct {
        const char* title;
        bool fails;
    } cases[] = { { "drawing succeeds", false }, { "drawing throws", true } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // These start with values that the checks below reject, so the test also fails if the pass
        // never calls the callback.
        GLint insideFramebuffer = -1;
        std::array<GLint, 4> insideViewport {};
        GLint insideDrawBuffer = -1;
        GLboolean insideCulling = GL_TRUE;
        const auto draw = [&] {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &insideFramebuffer);
            glGetIntegerv(GL_VIEWPORT, insideViewport.data());
            glGetIntegerv(GL_DRAW_BUFFER, &insideDrawBuffer);
            insideCulling = glIsEnabled(GL_CULL_FACE);
            EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER),
                static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            // Throwing comes last, so the state inside the pass is recorded in both cases.
            if (test.fails)
                throw std::runtime_error("draw failed");
        };
        if (test.fails)
            EXPECT_THROW(technique.runShadowPass(*map, 1, 2, draw), std::runtime_error);
        else
            technique.runShadowPass(*map, 1, 2, draw);
        // The target is neither the caller's framebuffer nor the default one, so the pass must
        // bring its own, and it draws depth only.
        EXPECT_NE(insideFramebuffer, static_cast<GLint>(callerFramebuffer));
        EXPECT_NE(insideFramebuffer, 0);
        EXPECT_EQ(insideViewport, (std::array<GLint, 4> { 0, 0, 32, 32 }));
        EXPECT_EQ(insideDrawBuffer, GL_NONE);
        EXPECT_EQ(insideCulling, GL_FALSE);
        GLint framebuffer = -1;
        GLint drawBuffer = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        EXPECT_EQ(framebuffer, static_cast<GLint>(callerFramebuffer));
        EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);
        // Culling was off before the pass and off while drawing, yet it is expected on afterwards,
        // even after a throw. Callers who want it off have to disable it again, as the loop does
        // to give the second case the same start.
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
        glDisable(GL_CULL_FACE);
    }
    // An empty std::function throws bad_function_call when invoked, so this shows that the pass
    // calls its callback without testing it first and lets the exception through.
    EXPECT_THROW(technique.runShadowPass(*map, 1, 2, {}), std::bad_function_call);
    // The fixture's framebuffer is bound again before the caller's is deleted, because deleting
    // the bound framebuffer would drop the binding to 0.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(fixtureFramebuffer));
    glDeleteFramebuffers(1, &callerFramebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDisable(GL_CULL_FACE);
    glViewport(fixtureViewport[0], fixtureViewport[1], fixtureViewport[2], fixtureViewport[3]);
}

// The pass after a transparent pass finds depth writes off: the map would
// keep its old depths (neither cleared nor drawn) and the frame after it
// would find them on.
TEST_F(ShadowPass, WritesDepthEvenWhenTheCallerHasDepthWritesOffAndLeavesThemOff)
{
    PassTechnique technique(8);
    const std::shared_ptr<ShadowMap> map = technique.createTextures();
    glDepthMask(GL_FALSE);
    // Both flags start at the opposite of the expected value, so a query that never runs cannot
    // pass.
    GLboolean inside = GL_FALSE;
    technique.runShadowPass(*map, 1, 2, [&] { glGetBooleanv(GL_DEPTH_WRITEMASK, &inside); });
    EXPECT_EQ(inside, GL_TRUE);
    GLboolean after = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &after);
    EXPECT_EQ(after, GL_FALSE);
    // Depth writes are switched back on because a depth clear obeys this mask too, and a later
    // test would otherwise keep stale depths.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
}

} // namespace
} // namespace MIRAVEL::mview
