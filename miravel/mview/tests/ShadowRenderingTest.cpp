/*
 * Renders casters into shadow maps in a GL context and reads back what the techniques' own lookup
 * code says about chosen points. A technique's renderShadowMap hands a ShadowProgramBinder to a
 * callback, which fetches the material's depth program from it and draws; lookUp then compiles the
 * technique's generated GLSL into a fragment shader and returns the factors as a float image, 0
 * for shadowed and 1 for lit. A map therefore has to be rendered before it is looked up. Further
 * tests check refused lights and maps, the uniforms and texture units, and the programs the binder
 * prepares. GL objects are released by hand while the context still exists.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "StubEvaluation.h"

#include <miravel/mview/BasicDirLightShadowMapping.h>
#include <miravel/mview/BasicPointLightShadowMapping.h>
#include <miravel/mview/BasicSpotLightShadowMapping.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowProgramBinder.h>
#include <miravel/mview/ShadowShaderCode.h>
#include <miravel/mview/VertexArrayObject.h>
#include <miravel/mview/VertexBufferObject.h>

#include <ov/base/Error.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// A material whose program only places its vertices: what a shadow pass
/// needs. The normal comes first and is read (the meshes here give zero
/// normals), so that a linker left to itself may well give it location 0.
class PlacingMaterial : public test::StubEvaluation<GLSLMaterial> {
public:
    PlacingMaterial()
    {
        // Adding in_normal keeps it an active attribute, which a GLSL linker could otherwise drop
        // and then report no location for. With the zero normals fed here the sum is just the
        // vertex position.
        m_vertexShader.setSource("#version 400\nin vec3 in_normal;\nin vec3 in_vertex;\n"
                                 "uniform mat4 m44_mvp;\n"
                                 "void main() { gl_Position = m44_mvp * vec4(in_vertex + "
                                 "in_normal, 1.0); }\n");
    }
    std::string getVertexShaderSource(const RenderSettings&, Scene*) override { return {}; }
    std::string getFragmentShaderSource(const RenderSettings&, Scene*) override { return {}; }
};

/// Triangles with their positions at attribute 0 and zero normals at 1,
/// as the scene's meshes feed the main programs' attributes.
class Triangles {
public:
    // Takes a flat list of x, y, z with three vertices to a triangle: one quad is 18 floats, so
    // m_count becomes 6. A GL context has to be current, since the buffers are created right here.
    explicit Triangles(const std::vector<float>& positions)
        : m_count(static_cast<int>(positions.size() / 3))
    {
        // As many floats as the positions have, so that attribute 1 has data for each vertex
        // drawn.
        const std::vector<float> normals(positions.size(), 0.0f);
        m_positions.create();
        m_positions.upload(static_cast<std::int64_t>(positions.size() * sizeof(float)),
            positions.data(), GL_STATIC_DRAW);
        m_normals.create();
        m_normals.upload(static_cast<std::int64_t>(normals.size() * sizeof(float)), normals.data(),
            GL_STATIC_DRAW);
        m_vertexArray.create();
        // The enables and pointers set until unbind are recorded in this vertex array, so draw()
        // only has to bind it again.
        m_vertexArray.bind();
        m_vertexArray.enableVertexAttribArray(0);
        // Three floats per vertex, tightly packed: stride and offset are both 0.
        m_positions.setAttribPointer(0, 3, GL_FLOAT, false, 0, 0);
        m_vertexArray.enableVertexAttribArray(1);
        m_normals.setAttribPointer(1, 3, GL_FLOAT, false, 0, 0);
        m_vertexArray.unbind();
    }
    // Must run while the GL context is current. In the tests the objects are locals of the test
    // body, which end before the fixture is torn down.
    ~Triangles()
    {
        m_positions.release();
        m_normals.release();
        m_vertexArray.release();
    }
    // Binds no program itself: the caller has to have one in use, as drawWith does through the
    // binder.
    void draw()
    {
        m_vertexArray.bind();
        glDrawArrays(GL_TRIANGLES, 0, m_count);
        m_vertexArray.unbind();
    }

private:
    // Counts vertices, not floats or triangles, as glDrawArrays expects.
    int m_count;
    VertexBufferObject m_positions { GL_ARRAY_BUFFER };
    VertexBufferObject m_normals { GL_ARRAY_BUFFER };
    VertexArrayObject m_vertexArray;
};

// Appends two triangles, 18 floats in all. The corners must go round the outline in order, because
// the triangles share the diagonal from corner 0 to corner 2; a zigzag order would give a folded
// shape.
void addQuad(std::vector<float>& out, const std::array<Vec3f, 4>& c)
{
    for (int index : { 0, 1, 2, 0, 2, 3 })
        out.insert(out.end(), c[std::size_t(index)].begin(), c[std::size_t(index)].end());
}

/// The six faces of the box [lo, hi].
void addBox(std::vector<float>& out, const Vec3f& lo, const Vec3f& hi)
{
    // Two faces per axis make 12 triangles, or 36 vertices. Both faces of an axis go round in the
    // same sense, so the winding faces outward on the hi side and inward on the lo side.
    for (std::size_t axis = 0; axis < 3; ++axis)
        for (float side : { lo[axis], hi[axis] }) {
            // u and v are the two axes the face spans, in cyclic order: for axis 1 (y) they are 2
            // (z) and 0 (x).
            const std::size_t u = (axis + 1) % 3;
            const std::size_t v = (axis + 2) % 3;
            std::array<Vec3f, 4> corners {};
            // Read together with vs, the corners are (lo, lo), (hi, lo), (hi, hi), (lo, hi): the
            // outline order addQuad needs.
            const float us[4] = { lo[u], hi[u], hi[u], lo[u] };
            const float vs[4] = { lo[v], lo[v], hi[v], hi[v] };
            for (std::size_t k = 0; k < 4; ++k) {
                corners[k][axis] = side;
                corners[k][u] = us[k];
                corners[k][v] = vs[k];
            }
            addQuad(out, corners);
        }
}

/// Lighting code definitions the lookups read (poissonDisk8,
/// f_shadow_map_bias, ONB, fromSystem), with one map of each kind.
std::string lookupPrelude()
{
    // GLSL wants #version ahead of everything else, and the defines have to stand before the code
    // they configure. Callers append the lookup functions and a main() that writes FragColor.
    return "#version 400\n#define NUM_POINT_LIGHTS 1\n#define NUM_SPOT_LIGHTS 1\n"
           "#define NUM_SURFEL_LIGHTS 0\n#define NUM_QUAD_LIGHTS 0\n#define NUM_DIR_LIGHTS 1\n"
           "#define NUM_POINT_LIGHTS_AMBIENT 0\n#define USE_SHADOW_MAPPING\n"
           "#define NUM_DIR_SHADOW_MAPS 1\n#define NUM_SP_SHADOW_MAPS 1\n"
           "#define NUM_PT_SHADOW_MAPS 1\n"
        + std::string(kCommonFragmentPrelude) + kLightingBasicsCode;
}

/// A receiver the lookup is asked about, with its normal.
struct Receiver {
    Vec3f position;
    // Has to be of unit length: the shader in lookUp takes dot(n, l) as the cosine without
    // normalizing.
    Vec3f normal;
};

/// Grid column or row i is the floor coordinate -4 + i / 4.
constexpr int kGrid = 33;

/// Evaluates the technique's lookup of map 0 for the light at
/// `lightPosition` (directional: the direction, also the normal's
/// reference): rows 0 to kGrid - 1 on the floor grid at z = 0 with normal
/// +z, row kGrid at the `receivers`.
ov::Image<float> lookUp(ShadowMappingTechnique& technique, ShadowMap& map,
    const Vec3f& lightPosition, bool directional, float lightSize,
    const std::vector<Receiver>& receivers)
{
    // The code is generated for a list of one map, which is why the call below passes shadow index
    // 0.
    const ShadowFunctionCode code = technique.getShaderCode({ &map });
    std::ostringstream main;
    // The array size comes from the receivers, so there must be at least one. In row kGrid,
    // columns past the last receiver repeat it: with 3 receivers, columns 3 to 32 all show
    // receiver 2. gl_FragCoord lies at pixel centres, and ivec2 cuts 16.5 down to 16, which is
    // floor coordinate 0.
    main << "uniform vec3 v3Points[" << receivers.size() << "];\n"
         << "uniform vec3 v3Normals[" << receivers.size() << "];\n"
         << "uniform vec3 v3Light;\n"
         << "void main() {\n"
         << "  ivec2 pixel = ivec2(gl_FragCoord.xy);\n"
         << "  vec3 p = vec3(-4.0 + 0.25 * vec2(pixel), 0.0);\n"
         << "  vec3 n = vec3(0.0, 0.0, 1.0);\n"
         << "  if (pixel.y == " << kGrid << ") {\n"
         << "    int i = min(pixel.x, " << receivers.size() - 1 << ");\n"
         << "    p = v3Points[i];\n"
         << "    n = v3Normals[i];\n"
         << "  }\n"
         << "  vec3 l = " << (directional ? "v3Light" : "normalize(v3Light - p)") << ";\n"
         << "  float s = " << code.functionName << "(0, v3Light, p, n, max(dot(n, l), 0.01), "
         << lightSize << ");\n"
         << "  FragColor = vec4(s, s, s, 1.0);\n"
         << "}\n";
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\nvoid main() { gl_Position = "
                     "vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    fragment.setSource(lookupPrelude() + code.code + main.str());
    GLSLShaderProgram program;
    program.setVertexShader(&vertex);
    program.setFragmentShader(&fragment);
    program.setAttributeNames({ "in_vertex" });

    Framebuffer target;
    // 33 columns by 34 rows, the extra row being for the receivers. A float target keeps the
    // factors from being rounded to 8 bits.
    test::makeFloatTarget(target, kGrid, kGrid + 1);
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kGrid, kGrid + 1);
    // A shadow pass has usually run just before; depth test, blending or culling left on could
    // drop or alter the full-screen quad.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Comes before the uniforms are set, as glUniform writes to the program in use.
    program.use();
    std::vector<float> points;
    std::vector<float> normals;
    for (const Receiver& receiver : receivers) {
        points.insert(points.end(), receiver.position.begin(), receiver.position.end());
        normals.insert(normals.end(), receiver.normal.begin(), receiver.normal.end());
    }
    const int count = static_cast<int>(receivers.size());
    // The count is in vec3 elements, not floats: 3 receivers are 9 floats but a count of 3.
    program.setUniform3fArray(program.getUniformLocation("v3Points"), points.data(), count);
    program.setUniform3fArray(program.getUniformLocation("v3Normals"), normals.data(), count);
    program.setUniform3f(program.getUniformLocation("v3Light"), lightPosition.data());
    // setUniforms takes the counter by reference and moves it on by one per map, so this single
    // map sits on unit 0.
    int unit = 0;
    technique.setUniforms({ &map }, program, unit);
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    program.unbind();
    // Reads from the framebuffer that is bound, so it has to come before target.unbind().
    ov::Image<float> pixels = test::readFramebuffer(kGrid, kGrid + 1);
    target.unbind();
    program.release();
    // The map was bound to unit 0, as a 2D or a cube texture depending on the technique. Clearing
    // both keeps it from staying bound as a texture when a later pass renders.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return pixels;
}

/// Draws the triangles with every program the binder gives for the
/// material; counts the calls.
ShadowDrawCallback drawWith(Material& material, Triangles& triangles, int& calls)
{
    // Captures by reference: material, triangles and the counter must outlive the callback, which
    // the tests ensure by keeping them as locals around the renderShadowMap call.
    return [&material, &triangles, &calls](
               const ShadowProgramBinder& binder, const std::array<float, 2>&) {
        // The binder returns the program already in use with its matrices uploaded, so drawing can
        // follow at once.
        GLSLShaderProgram& program = binder(material);
        triangles.draw();
        program.unbind();
        ++calls;
    };
}

using ShadowRendering = test::GLTest;

// A shadow that falls on the wrong side, clips the caster at the near plane
// or darkens the lit surfaces themselves shows here.
TEST_F(ShadowRendering, ABoxOverAFloorShadowsTheFloorBeneathItForEachLightKind)
{
    std::vector<float> positions;
    addQuad(positions, { Vec3f { -4, -4, 0 }, { 4, -4, 0 }, { 4, 4, 0 }, { -4, 4, 0 } });
    // A slab 3 to 3.5 below the point and spot lights: a near plane at the
    // floor's wall distance (4) would clip all of it.
    addBox(positions, { -1, -1, 1.5f }, { 1, 1, 2 });
    Triangles triangles(positions);
    PlacingMaterial material;
    // Has to hold both things drawn, the floor at z = 0 and the slab with its top at z = 2.
    const ShadowBox box { { { -4, -4, 0 }, { 4, 4, 2 } } };

    DirectionalLight directional;
    // Points from the scene towards the light, and is normalized because lookUp uses it directly
    // as l. The slab's shadow at height h shifts by -0.3 h in x: from heights 1.5 to 2 it covers x
    // from -1.6 to 0.55. Cell (22, 16), x = 1.5, must be lit, yet would be dark if the shift went
    // the other way.
    directional.direction = normalized3({ 0.3f, 0.2f, 1.0f });
    PointLight point;
    point.position = { 0, 0, 5 };
    Light spot;
    spot.kind = 1;
    spot.position = { 0, 0, 5 };
    spot.direction = { 0, 0, -1 };
    // Radians across the whole cone. On the floor 5 below it reaches 5 * tan(0.8), about 5.1, so
    // the lit cells, at most 4.3 from the centre, are inside the cone and lit for want of an
    // occluder.
    spot.falloffAngle = 1.6f;
    BasicDirLightShadowMapping directionalTechnique(512);
    BasicPointLightShadowMapping pointTechnique(512);
    BasicSpotLightShadowMapping spotTechnique(512);
    // For the light at height 5 the slab's top edge, 1 off centre and 3 below, projects to 5/3 on
    // the floor. The shadowed cells reach only 0.75 along an axis and the lit ones lie 3 out, both
    // well away from the soft edge.
    const struct {
        const char* title;
        ShadowMappingTechnique* technique;
        const Light* light;
        Vec3f lightPosition;
        bool directional;
        std::vector<std::array<int, 2>> shadowed;
        std::vector<std::array<int, 2>> lit;
    } cases[] = {
        // Grid cell (i, j) is the floor point (-4 + i / 4, -4 + j / 4). The
        // directional shadow is shifted against the light's slant.
        { "directional", &directionalTechnique, &directional, directional.direction, true,
            { { 16, 16 }, { 14, 14 }, { 17, 17 } }, { { 28, 16 }, { 22, 16 }, { 4, 4 } } },
        { "point", &pointTechnique, &point, point.position, false,
            { { 16, 16 }, { 13, 13 }, { 19, 18 } }, { { 28, 16 }, { 4, 28 }, { 16, 4 } } },
        { "spot", &spotTechnique, &spot, spot.position, false,
            { { 16, 16 }, { 13, 13 }, { 19, 18 } }, { { 28, 16 }, { 4, 28 }, { 16, 4 } } },
    };
    // The box top and, for the spot, a point beyond its map.
    const std::vector<Receiver> receivers { { { 0, 0, 2 }, { 0, 0, 1 } },
        { { 0.5f, -0.3f, 2 }, { 0, 0, 1 } }, { { 30, 0, 0 }, { 0, 0, 1 } } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        const std::shared_ptr<ShadowMap> map = test.technique->createTextures();
        int calls = 0;
        test.technique->renderShadowMap(
            drawWith(material, triangles, calls), box, *test.light, *map, true);
        // One call for the point light too: its six cube faces have to come from a single draw.
        EXPECT_EQ(calls, 1);
        const ov::Image<float> factor
            = lookUp(*test.technique, *map, test.lightPosition, test.directional, 0.02f, receivers);
        test::writePicture(std::string("shadow-box-over-floor-") + test.title, factor);
        // Comparing with exact 0 and 1 works only where all samples of the lookup agree, hence
        // cells far from the shadow's edge.
        for (const auto& [i, j] : test.shadowed)
            EXPECT_EQ(factor(std::uint64_t(i), std::uint64_t(j), 0, 0), 0.0f)
                << "floor cell " << i << ", " << j;
        for (const auto& [i, j] : test.lit)
            EXPECT_EQ(factor(std::uint64_t(i), std::uint64_t(j), 0, 0), 1.0f)
                << "floor cell " << i << ", " << j;
        // The top is what the light itself sees, so its depth in the map equals its own distance
        // up to rounding and map resolution. A shadow here would mean the slab shadows itself.
        EXPECT_EQ(factor(0, kGrid, 0, 0), 1.0f) << "box top";
        EXPECT_EQ(factor(1, kGrid, 0, 0), 1.0f) << "box top off centre";
        // The point at x = 30 lies far outside the cone's 5.1. With no depth stored for it, it has
        // to count as lit.
        if (test.technique == &spotTechnique) {
            EXPECT_EQ(factor(2, kGrid, 0, 0), 1.0f) << "beyond the map";
        }
    }
    // The material keeps a program per light kind across the cases, so it is released once, after
    // the loop.
    material.releaseGL();
}

// The lookup goes along the line from the light to the receiver; the
// pass renders GL's face k along the table's direction k. If the two did
// not meet, a receiver would read the face of another axis: an occluder on
// one axis at a time must shadow the receiver behind it and no other.
TEST_F(ShadowRendering, APointLightOccluderOnEachOfTheSixAxesShadowsOnlyWhatIsBehindIt)
{
    // In the order of GL's cube faces, +x, -x, +y, -y, +z, -z, so the index in a failure message
    // is also the face index.
    const std::array<Vec3f, 6> axes { { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 },
        { 0, 0, 1 }, { 0, 0, -1 } } };
    // Off the origin by a different amount on each axis, so that a swapped axis, a wrong sign or a
    // forgotten light position changes the result.
    const Vec3f light { 0.1f, -0.2f, 0.15f };
    const auto along = [&](const Vec3f& d, float t) {
        return Vec3f { light[0] + t * d[0], light[1] + t * d[1], light[2] + t * d[2] };
    };
    // Each receiver is 2 away from the light and faces it, so the cosine passed to the lookup is
    // 1.
    std::vector<Receiver> receivers;
    for (const Vec3f& d : axes)
        receivers.push_back({ along(d, 2), { -d[0], -d[1], -d[2] } });
    PlacingMaterial material;
    PointLight point;
    point.position = light;
    BasicPointLightShadowMapping technique(256);
    const ShadowBox box { { { -3, -3, -3 }, { 3, 3, 3 } } };
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const Vec3f centre = along(axes[a], 1);
        Vec3f lo {};
        Vec3f hi {};
        for (std::size_t k = 0; k < 3; ++k) {
            // A plate 0.04 thick along its axis and 0.5 wide across it. For +x the centre is (1.1,
            // -0.2, 0.15) and x runs from 1.08 to 1.12. From 1 away it covers about 0.5 to each
            // side at the receiver's distance and stays clear of the other five axes.
            const float half = axes[a][k] != 0 ? 0.02f : 0.25f;
            lo[k] = centre[k] - half;
            hi[k] = centre[k] + half;
        }
        std::vector<float> positions;
        addBox(positions, lo, hi);
        Triangles triangles(positions);
        // A new map per occluder, so that depths of the previous plate cannot shadow anything.
        const std::shared_ptr<ShadowMap> map = technique.createTextures();
        int calls = 0;
        technique.renderShadowMap(drawWith(material, triangles, calls), box, point, *map, true);
        ASSERT_EQ(calls, 1);
        const ov::Image<float> factor = lookUp(technique, *map, light, false, 0.0f, receivers);
        // Only the receiver on the occluder's own axis may be dark. Over the outer loop this
        // checks all 36 pairs, so two exchanged faces show up as a pair of failures.
        for (std::size_t r = 0; r < axes.size(); ++r)
            EXPECT_EQ(factor(r, kGrid, 0, 0), r == a ? 0.0f : 1.0f)
                << "occluder on axis " << a << ", receiver on axis " << r;
    }
    material.releaseGL();
}

// A light a technique does not serve must not overwrite the map of the
// light that does.
TEST_F(ShadowRendering, LightsAndMapsOfOtherKindsRenderNothingAndLeaveTheMapAlone)
{
    BasicDirLightShadowMapping directionalTechnique(8);
    BasicPointLightShadowMapping pointTechnique(8);
    BasicSpotLightShadowMapping spotTechnique(8);
    PointLight point;
    DirectionalLight directional;
    Light spot;
    spot.kind = 1;
    // Gives the spot a real cone, so that in the last case the kind of the map is the only thing
    // left to refuse.
    spot.falloffAngle = 1;
    Light bareQuad;
    // A quad casts from the mean of its corners; without corners there is no such point.
    bareQuad.kind = 3;
    DirLightShadowMap notASpotMap;
    const struct {
        const char* title;
        ShadowMappingTechnique* technique;
        const Light* light;
        ShadowMap* map;
    } cases[] = {
        { "point light, directional technique", &directionalTechnique, &point, nullptr },
        { "directional light, point technique", &pointTechnique, &directional, nullptr },
        { "quad light without corners, point technique", &pointTechnique, &bareQuad, nullptr },
        { "point light, spot technique", &spotTechnique, &point, nullptr },
        { "spot light into a directional map", &spotTechnique, &spot, &notASpotMap },
    };
    const ShadowBox box { { { -1, -1, -1 }, { 1, 1, 1 } } };
    for (const auto& test : cases) {
        const std::shared_ptr<ShadowMap> own = test.technique->createTextures();
        ShadowMap& map = test.map ? *test.map : *own;
        // Marker values that must survive the call. They show that a refused pass changes neither
        // the matrix nor the depth range, even if it draws nothing.
        map.lightMatrix.fill(3.0f);
        map.nearPlane = 7.0f;
        map.farPlane = 9.0f;
        int calls = 0;
        test.technique->renderShadowMap(
            [&](const ShadowProgramBinder&, const std::array<float, 2>&) { ++calls; }, box,
            *test.light, map, true);
        EXPECT_EQ(calls, 0) << test.title;
        EXPECT_EQ(map.lightMatrix[5], 3.0f) << test.title;
        EXPECT_EQ(map.nearPlane, 7.0f) << test.title;
        EXPECT_EQ(map.farPlane, 9.0f) << test.title;
    }
}

using ShadowUniforms = test::GLTest;

// The lookups index these arrays by shadow index: each map's values must sit
// in its own slot, the spot width as its reciprocal.
TEST_F(ShadowUniforms, PointAndSpotMapsBindFromTheCounterWithTheirRangesInTheirSlots)
{
    BasicPointLightShadowMapping pointTechnique(4);
    BasicSpotLightShadowMapping spotTechnique(4);
    std::vector<std::shared_ptr<ShadowMap>> points { pointTechnique.createTextures(),
        pointTechnique.createTextures() };
    std::vector<std::shared_ptr<ShadowMap>> spots { spotTechnique.createTextures(),
        spotTechnique.createTextures() };
    // The values differ between the two maps and between the kinds, so a mixed-up slot shows. Slot
    // 1 gets 1.5 and 11 for the point map, and 1.25, 21 and a width of 0.25, hence reciprocal 4,
    // for the spot. These are exact in binary, so the checks can use equality.
    for (std::size_t i = 0; i < 2; ++i) {
        points[i]->nearPlane = 0.5f + float(i);
        points[i]->farPlane = 10.0f + float(i);
        spots[i]->nearPlane = 0.25f + float(i);
        spots[i]->farPlane = 20.0f + float(i);
        static_cast<SpotLightShadowMap&>(*spots[i]).nearWidth = 0.5f / float(i + 1);
    }
    // Writes a GLSL call with the arguments in the order lookUp uses: map index, light, receiver,
    // normal, cosine, light size.
    const auto call = [](const char* function, int index) {
        return std::string(function) + "(" + std::to_string(index)
            + ", vec3(0.0, 0.0, 2.0), vec3(0.0), vec3(0.0, 0.0, 1.0), 0.5, 0.1)";
    };
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\nvoid main() { gl_Position = "
                     "vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    // The sum uses both functions with both indices. Unused uniforms may be removed by the linker,
    // and their locations could not be queried below.
    fragment.setSource(lookupPrelude() + pointShadowShaderCode(2) + spotShadowShaderCode(2)
        + "void main() { FragColor = vec4(" + call(kPointShadowFunction, 0) + " + "
        + call(kPointShadowFunction, 1) + " + " + call(kSpotShadowFunction, 0) + " + "
        + call(kSpotShadowFunction, 1) + "); }\n");
    GLSLShaderProgram program;
    program.setVertexShader(&vertex);
    program.setFragmentShader(&fragment);
    program.setAttributeNames({ "in_vertex" });
    std::string log;
    // Linked explicitly so that a failure prints the linker's log.
    ASSERT_NO_THROW(program.link(log)) << log;
    program.use();
    // Starts at 1, not 0, so that a technique ignoring the counter is noticed. The point maps take
    // units 1 and 2, the spot maps 3 and 4, leaving the counter at 5.
    int unit = 1;
    pointTechnique.setUniforms({ points[0].get(), points[1].get() }, program, unit);
    EXPECT_EQ(unit, 3);
    spotTechnique.setUniforms({ spots[0].get(), spots[1].get() }, program, unit);
    EXPECT_EQ(unit, 5);
    const GLuint id = program.getId();
    // For a name that is not found, GL leaves the value untouched, so the result stays -1 and
    // matches no expected unit.
    const auto integer = [&](const char* name) {
        GLint value = -1;
        glGetUniformiv(id, glGetUniformLocation(id, name), &value);
        return value;
    };
    EXPECT_EQ(integer("shadowMapsPt[1]"), 2);
    EXPECT_EQ(integer("shadowMapsSp[0]"), 3);
    EXPECT_EQ(integer("shadowMapsSp[1]"), 4);
    GLint bound = 0;
    // Binding queries answer for the active unit only, so the unit is selected first. This checks
    // that the texture itself sits where the sampler points.
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), points[1]->getTexture());
    glActiveTexture(GL_TEXTURE4);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), spots[1]->getTexture());
    std::array<float, 3> values {};
    glGetUniformfv(id, glGetUniformLocation(id, "v2ShadowPtNearFar[1]"), values.data());
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], 11.0f);
    glGetUniformfv(id, glGetUniformLocation(id, "v3NearFarWNearShadowSp[1]"), values.data());
    EXPECT_EQ(values, (std::array<float, 3> { 1.25f, 21.0f, 4.0f }));
    program.unbind();
    program.release();
    // Clears the four units used and then makes unit 0 active again, so that later GL code starts
    // from the default state.
    for (GLenum texture : { GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3, GL_TEXTURE4 }) {
        glActiveTexture(texture);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glActiveTexture(GL_TEXTURE0);

    // A map of another kind in the list is refused before anything is set.
    GLSLShaderProgram unused;
    int untouched = 0;
    EXPECT_THROW(
        pointTechnique.setUniforms({ spots[0].get() }, unused, untouched), std::invalid_argument);
    EXPECT_THROW(
        spotTechnique.setUniforms({ points[0].get() }, unused, untouched), std::invalid_argument);
    // The counter is unchanged by the two refused calls, so a caller's unit numbering stays valid
    // after the exception.
    EXPECT_EQ(untouched, 0);
}

using ShadowProgramBinding = test::GLTest;

// The variant draws the main program's vertex buffers: with positions at
// another location than 0 the caster lands at the normals' place.
TEST_F(ShadowProgramBinding, VariantsGetTheDepthStageTheMainAttributesAndThePassMatrices)
{
    PlacingMaterial material;
    GLSLShader depth(GL_FRAGMENT_SHADER);
    depth.setSource("#version 400\nvoid main() {}");
    // Reads element 5, the last one, so that it stays active and can be queried: a correct value
    // there shows that the upload reaches the end of the array. The shader is only linked; this
    // test draws nothing.
    GLSLShader geometry(GL_GEOMETRY_SHADER);
    geometry.setSource("#version 400\nlayout(triangles) in;\nlayout(triangle_strip, "
                       "max_vertices = 3) out;\nuniform mat4 m44_faces_mvp[6];\n"
                       "void main() { for (int i = 0; i < 3; ++i) { gl_Position = "
                       "m44_faces_mvp[5] * gl_in[i].gl_Position; EmitVertex(); } }\n");
    const struct {
        const char* title;
        int kind;
        GLSLShader* geometry;
        const wchar_t* logName;
    } cases[] = { { "directional", 4, nullptr, L"dir" }, { "point", 0, &geometry, L"point" },
        { "spot", 1, nullptr, L"spot" } };
    // Has to exist before the binder is called, since the link message is logged during that call.
    lumf::test::LogCapture log;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        ShadowProgramBinder binder(test.kind, depth, test.geometry);
        binder.mvp[3] = 7.0f;
        binder.centerOfProjection = { 1, 2, 3, 1 };
        // Only the variant with a geometry stage has the face matrices. All six are copies of mvp,
        // so the marker 7 is expected in element 5 as well.
        if (test.geometry)
            binder.faceMatrices.assign(6, binder.mvp);
        // Links the variant, uploads the matrices and leaves the program in use; the checks below
        // rely on all three.
        GLSLShaderProgram& program = binder(material);
        const std::wstring linkInfo = std::wstring(L"Link info for shader program for ")
            + test.logName + L" light shadows: ";
        const auto texts = log.texts(base::logging::Severity::debug);
        // Lines of earlier cases may still be in the log, but the light's name is part of the
        // prefix, so they cannot satisfy this case. rfind with position 0 tests for a prefix only.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::wstring& text) {
            return text.rfind(linkInfo, 0) == 0;
        })) << "no debug line starting with the link info";
        // Compares addresses: the binder hands out the material's own program for this light kind,
        // not a copy.
        EXPECT_EQ(&program, &material.getProgram(test.kind));
        EXPECT_EQ(program.getFragmentShader(), &depth);
        EXPECT_EQ(program.getGeometryShader(), test.geometry);
        const GLuint id = program.getId();
        // The locations match those Triangles feeds, although the shader declares in_normal first.
        EXPECT_EQ(glGetAttribLocation(id, "in_vertex"), 0);
        EXPECT_EQ(glGetAttribLocation(id, "in_normal"), 1);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), id);
        // Uploaded transposed: row 0, column 3 of the row-major matrix is
        // element 12 of GL's column-major one.
        std::array<float, 16> read {};
        glGetUniformfv(id, glGetUniformLocation(id, "m44_mvp"), read.data());
        EXPECT_EQ(read[12], 7.0f);
        if (test.geometry) {
            glGetUniformfv(id, glGetUniformLocation(id, "m44_faces_mvp[5]"), read.data());
            EXPECT_EQ(read[12], 7.0f);
        }
        program.unbind();
    }
    // A material that is not a GLSLMaterial has no shader stages to build a variant from, so the
    // binder must refuse it.
    const std::shared_ptr<Material> plain = std::make_shared<test::StubEvaluation<Material>>();
    ShadowProgramBinder binder(4, depth, nullptr);
    // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        {
            try {
                binder(*plain);
            } catch (const ov::ErrorOf<std::invalid_argument>& error) {
                EXPECT_STREQ(error.what(), "No GLSL material");
                throw;
            }
        },
        std::invalid_argument);
    material.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
