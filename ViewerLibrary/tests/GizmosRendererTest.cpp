// The gizmos renderer on the headless context: preparation and release of
// its program and meshes, arrows and rings drawn where they belong, and the
// placement of a ring's direction cone.
#include "HeadlessGL.h"
#include "OffscreenTarget.h"

#include <ViewerLibrary/View/Basics/GizmosRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Basics;
using MIRAVEL::mview::test::GLTest;

namespace {

// Gives each test its own renderer, not yet prepared, and a way to draw with it into an offscreen
// picture.
class GizmosRendererTest : public GLTest {
protected:
    void TearDown() override
    {
        // Deleting GL objects needs the context, so the renderer lets go of them before the base
        // class tears down. This also runs after tests that have already released them.
        m_renderer.unprepareGL();
        GLTest::TearDown();
    }

    // Runs the draw callback between beginDrawGL and endDrawGL, with the camera of a fresh square
    // target, and reads the target back afterwards. The first call also prepares the renderer,
    // even if the callback draws nothing.
    ov::Image<float> drawn(const std::function<void()>& draw, int size = 64)
    {
        OffscreenTarget target(size, size);
        const MIRAVEL::mview::Camera camera = target.camera();
        m_renderer.beginDrawGL(
            camera.getViewMatrix(false, 0), camera.getProjectionMatrix(false, 0));
        draw();
        m_renderer.endDrawGL();
        return target.read();
    }

    GizmosRenderer m_renderer;
};

// Applies a row-major 4 x 4 matrix to a point, with the translation in elements 3, 7 and 11. The
// last row is ignored, so this holds for affine transforms only.
Vector3f point(const Matrix4x4f& m, const Vector3f& v)
{
    Vector3f out;
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3];
    return out;
}

} // namespace

TEST_F(GizmosRendererTest, ShaderTextsAreTheFixedOnes)
{
    EXPECT_STREQ(GizmosRenderer::kVertexShaderSource,
        "#version 330\nin vec3 in_vertex;\nin vec3 in_normal;\nin vec3 in_tangent;\nin vec2 "
        "in_texcoord;\nout vec2 texcoord;\nout vec3 normal;\nuniform mat4 modelview;\nuniform "
        "mat4 projection;\nuniform mat4 transform;\n\nvoid main()\n{\n    mat4 M = "
        "projection*modelview*transform;\n    gl_Position = M*vec4(in_vertex,1.0);\n    "
        "texcoord = in_texcoord.xy;\n    normal = in_normal;\n}\n");
    // The shader writes the colour without any lighting, clamped to 1, which is why the picture
    // tests can compare pixels exactly.
    EXPECT_STREQ(GizmosRenderer::kFragmentShaderSource,
        "#version 330\nin vec2 texcoord;\nin vec3 normal;\nout vec4 FragColor;\nuniform vec4 "
        "color;\nuniform vec3 light;\n\nvoid main()\n{\n    vec3 rgb = color.xyz;\n    "
        "FragColor = vec4(min(rgb,1.0),color.a);\n}\n");
}

TEST_F(GizmosRendererTest, FirstBeginPreparesAndUnprepareReleases)
{
    // Releasing before anything was prepared must do no harm.
    m_renderer.unprepareGL();
    EXPECT_FALSE(m_renderer.isPrepared());
    drawn([] {});
    ASSERT_TRUE(m_renderer.isPrepared());
    EXPECT_NE(m_renderer.program().getId(), 0u);
    EXPECT_NE(m_renderer.arrowMesh().getVertexBufferId(), 0u);
    // 637 vertices are the 13 * 49 grid of a torus with 12 by 48 divisions.
    EXPECT_EQ(m_renderer.ringMesh().getMesh().positions.size(), 637u);
    m_renderer.unprepareGL();
    EXPECT_FALSE(m_renderer.isPrepared());
    // The accessors stay usable after the release and report 0 as the id.
    EXPECT_EQ(m_renderer.arrowMesh().getVertexBufferId(), 0u);
    EXPECT_EQ(m_renderer.program().getId(), 0u);
    // And everything comes back.
    drawn([] {});
    EXPECT_TRUE(m_renderer.isPrepared());
    EXPECT_NE(m_renderer.coneMesh().getVertexBufferId(), 0u);
}

TEST_F(GizmosRendererTest, ArrowRunsFromStartToEndInItsColour)
{
    const ov::Image<float> picture = drawn([this] {
        m_renderer.drawArrow({ 0, 0, 0 }, { 0, 3, 0 }, 0.3f, { 0.0f, 0.0f, 1.0f, 1.0f });
    });
    MIRAVEL::mview::test::writePicture("gizmo-arrow", picture);
    // Up from the centre to 3/5 of the half height, 19 rows; nothing below.
    EXPECT_EQ(pixel(picture, 32, 40, 2), 1.0f);
    EXPECT_EQ(pixel(picture, 32, 40, 0), 0.0f);
    // Rows count upwards from the bottom. The arrow covers about rows 32 to 51, so row 40 is on
    // it, 24 lies below its start and 55 beyond its tip.
    EXPECT_EQ(pixel(picture, 32, 24, 2), 0.0f);
    EXPECT_EQ(pixel(picture, 32, 55, 2), 0.0f);
}

TEST_F(GizmosRendererTest, RingLiesAroundItsAxis)
{
    const ov::Image<float> picture = drawn(
        [this] {
            // Size 4 gives a ring radius of 4 * 0.992 = 3.968. The larger picture matters: at 64
            // pixels the tube would be less than one pixel thick and could miss the sampled
            // points.
            m_renderer.drawRing(
                { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, 4.0f, { 1.0f, 1.0f, 0.0f, 1.0f });
        },
        256);
    MIRAVEL::mview::test::writePicture("gizmo-ring", picture);
    // Radius 3.968 at distance 5 with 128 pixels to the edge: 101.6 pixels
    // from the centre, about 3 pixels thick.
    for (const auto& [x, y] : { std::pair { 229, 128 }, { 26, 128 }, { 128, 229 }, { 128, 26 } })
        EXPECT_EQ(pixel(picture, static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0), 1.0f)
            << x << ", " << y;
    // The centre and a point about 74 pixels away from it both lie inside the ring, so a filled
    // disc would fail here.
    EXPECT_EQ(pixel(picture, 128, 128, 0), 0.0f);
    EXPECT_EQ(pixel(picture, 180, 180, 0), 0.0f);
}

// Only matrix arithmetic, so it needs neither the fixture nor a GL context.
TEST(GizmosRendererCone, SitsOnTheRingAndCollapsesWithoutReference)
{
    // The second axis is parallel to the first reference, which leaves only the other one to place
    // the cone; the third isn't of unit length.
    for (const Vector3f axis :
        { Vector3f { 0, 0, 1 }, Vector3f { 1, 0, 0 }, Vector3f { 0, 1, 1 } }) {
        const Matrix4x4f t = ringConeTransform(axis, { 1, 0, 0 }, { 0, 1, 0 }, 2.0f);
        const Vector3f centre = point(t, { 0, 0, 0 });
        // The cone's origin lands at the ring's radius, 0.992 * 2 = 1.984.
        EXPECT_NEAR(ov::norm(centre), 0.992f * 2.0f, 1e-4f);
        // On the ring's plane: at right angles to the axis.
        Vector3f unitAxis = axis;
        unitAxis.normalize();
        EXPECT_NEAR(ov::dot(centre, unitAxis), 0.0f, 1e-4f);
        // Base radius 2.52 / 40 of the size at the cone's base.
        const Vector3f rim = point(t, { 2.52f, 0, 0 });
        // Subtracting the centre removes the translation and leaves the scaled radius, 2.52 * 2 /
        // 40 = 0.126.
        EXPECT_NEAR(ov::norm(Vector3f(rim - centre)), 2.52f * 2.0f / 40.0f, 1e-4f);
    }
    // Both references along the axis: the cone collapses to the centre.
    const Matrix4x4f collapsed = ringConeTransform({ 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 2 }, 2.0f);
    // A point away from the cone's origin shows that the scale vanishes too, not just the
    // translation.
    EXPECT_NEAR(ov::norm(point(collapsed, { 2.52f, 0, 6 })), 0.0f, 1e-5f);
}
