/*
 * Draws one selected square into a 32 by 32 float framebuffer and checks both the pixels and the
 * GL state that the silhouette and wireframe selection styles leave behind. The fixture builds the
 * camera and scene for each test, and a shared helper runs the frame in a fixed order: prepare,
 * clear, draw the opaque objects, then draw the selection on top. The last test needs no GL
 * fixture and checks the triangle adjacency indices of the same two-triangle layout.
 */
#include "HeadlessGL.h"
#include "StubEvaluation.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/SilhouetteAdjacencyMaterial.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {
namespace {

constexpr int kViewportSize = 32;

/// Grey everywhere it is drawn.
class FlatMaterial : public test::StubEvaluation<GLSLMaterial> {
public:
    std::string getVertexShaderSource(const RenderSettings&, Scene*) override
    {
        // Neither source has a #version line, and the fragment shader writes FragColor without
        // declaring it, so both rely on text put in front of them before they are compiled.
        return "in vec3 in_vertex;\nuniform mat4 m44_mvp;\nuniform mat4 m44_obj_transform;\n"
               "centroid out vec3 v_pos_world;\ncentroid out vec3 v_normal_world;\n"
               "centroid out vec3 v_tangent_world;\nout vec3 texCoord;\nvoid main() { "
               "v_pos_world = in_vertex; v_normal_world = vec3(0, 0, 1); v_tangent_world = "
               "vec3(1, 0, 0); texCoord = in_vertex; gl_Position = m44_mvp * "
               "(m44_obj_transform * vec4(in_vertex, 1.0)); }\n";
    }
    std::string getFragmentShaderSource(const RenderSettings&, Scene*) override
    {
        return "void main() { FragColor = vec4(0.2, 0.2, 0.2, 1.0); }\n";
    }
};

class Selections : public test::GLTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first because it can mark the test as skipped, which TearDown
        // looks at before it touches GL.
        test::GLTest::SetUp();
        m_camera.position = { 0.0f, 0.0f, 2.0f };
        m_camera.viewDirection = { 0.0f, 0.0f, -1.0f };
        m_camera.upVector = { 0.0f, 1.0f, 0.0f };
        m_camera.rightVector = { 1.0f, 0.0f, 0.0f };
        m_camera.nearDistance = 0.1f;
        m_camera.farDistance = 100.0f;
        // This is 90 degrees, so at distance 2 the view is 4 units high and one unit covers 8
        // pixels. The square reaches 4 pixels either side of the middle, which is pixels 12 to 19
        // on both axes.
        m_camera.verticalFov = 1.5707964f;
        m_camera.setViewport(kViewportSize, kViewportSize);
        // A square of side 1 in the middle of the view, facing the camera.
        m_quad = std::make_shared<TriangleMeshObject>(
            std::vector<float> { -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0 },
            std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
        m_quad->material = std::make_shared<FlatMaterial>();
        // Preparation prepares the materials the scene holds.
        m_scene.addMaterial(m_quad->material);
        m_scene.addObject(m_quad);
        m_scene.selectObject(m_quad);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // GL objects are released here, before the base TearDown and before the members are
            // destroyed.
            m_scene.releaseGL();
            m_target.release();
            // The wireframe test ends with culling enabled, so the state is reset for whatever
            // draws next.
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
        }
        test::GLTest::TearDown();
    }

    // The settings choose the selection style. The outline material is looked up after
    // prePrepareGL, and when it is of another type or null the cast gives null and the width stays
    // untouched.
    ov::Image<float> drawAndSelect(const RenderSettings& settings)
    {
        m_scene.prePrepareGL(settings, nullptr, true);
        // The default band is a tenth of a pixel wide at this size: two
        // pixels make it visible.
        if (auto* outline = dynamic_cast<SilhouetteAdjacencyMaterial*>(
                m_scene.getSelectionRendering()->getOutlineMaterial()))
            outline->silhouetteHalfWidth = 80.0f;
        m_scene.prepareGL(settings, nullptr, true, true);
        m_target.create({ kViewportSize, kViewportSize }, GL_RGBA32F, true, false, 0, { 0 });
        m_target.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, kViewportSize, kViewportSize);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m_scene.drawObjects(m_camera, Scene::Opaque, nullptr);
        m_scene.drawSelection(m_camera);
        // The pixels are read while m_target is still bound.
        ov::Image<float> pixels = test::readFramebuffer(kViewportSize, kViewportSize);
        m_target.unbind();
        return pixels;
    }
    // Exact comparison works because the 32-bit float target stores 0 and 1 without rounding; a
    // blended yellow does not count.
    static bool isYellow(const ov::Image<float>& pixels, int x, int y)
    {
        return pixels(x, y, 0, 0) == 1.0f && pixels(x, y, 0, 1) == 1.0f
            && pixels(x, y, 0, 2) == 0.0f;
    }

    Scene m_scene;
    Camera m_camera;
    std::shared_ptr<TriangleMeshObject> m_quad;
    Framebuffer m_target;
};

TEST_F(Selections, TheSilhouetteOutlinesTheObjectAndLeavesTheStencilOff)
{
    const ov::Image<float> pixels = drawAndSelect(RenderSettings());
    // The inside keeps the object's colour; yellow lies around it.
    EXPECT_FLOAT_EQ(pixels(kViewportSize / 2, kViewportSize / 2, 0, 0), 0.2f);
    int yellow = 0;
    for (int y = 0; y < kViewportSize; ++y)
        for (int x = 0; x < kViewportSize; ++x)
            if (isYellow(pixels, x, y)) {
                ++yellow;
                // The bounds are strict, so the square's rim pixels 12 and 19 may be yellow, while
                // 13 to 18 must keep the object's colour.
                EXPECT_FALSE(x > 12 && x < 19 && y > 12 && y < 19) << x << ", " << y;
            }
    EXPECT_GT(yellow, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // With a write mask of zero, later stencil writes change nothing, and that includes clearing
    // the stencil buffer.
    GLint writeMask = -1;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    EXPECT_EQ(writeMask, 0);
}

TEST_F(Selections, TheWireframeLeavesFilledPolygonsAndCulling)
{
    RenderSettings settings;
    settings.silhouetteSelection = false;
    const ov::Image<float> pixels = drawAndSelect(settings);
    // The query can return a front and a back value, so there is room for two; only the first is
    // compared.
    GLint modes[2] = { 0, 0 };
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    int yellow = 0;
    for (int y = 0; y < kViewportSize; ++y)
        for (int x = 0; x < kViewportSize; ++x)
            yellow += isYellow(pixels, x, y) ? 1 : 0;
    EXPECT_GT(yellow, 0);
}

TEST(TriangleAdjacency, NeighboursAcrossSharedEdgesAndTheFarVertexOtherwise)
{
    // All four vertices share one position, so the expected result can only come from the indices.
    // Each triangle becomes six entries, its corners alternating with the vertex across the edge
    // that follows. For 0, 1, 2 the edge 2-0 is shared and gives 3, while the open edges 0-1 and
    // 1-2 give the triangle's own opposite vertices 2 and 0.
    const TriangleMeshObject quad(std::vector<float>(12, 0.0f), { 0, 1, 2, 0, 2, 3 });
    EXPECT_EQ(quad.adjacencyIndices(),
        (std::vector<std::uint32_t> { 0, 2, 1, 0, 2, 3, 0, 1, 2, 0, 3, 2 }));
}

} // namespace
} // namespace MIRAVEL::mview
