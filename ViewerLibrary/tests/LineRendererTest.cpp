// The line renderer and its geometry on the headless context: the exact
// shader texts, figures drawn where the camera puts them in their colour
// and transform, and the buffer's life (growth, rewrites, release).
#include "GLCallCounter.h"
#include "HeadlessGL.h"
#include "OffscreenTarget.h"

#include <ViewerLibrary/View/Basics/LineRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include <QColor>

#include <gtest/gtest.h>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Basics;
using MIRAVEL::mview::test::GLTest;

namespace {

class LineRendererTest : public GLTest {
protected:
    void TearDown() override
    {
        m_renderer.geometry().unprepareGL();
        m_renderer.program().release();
        GLTest::TearDown();
    }

    /// Draws the points in the colour with the transform into a 64 x 64
    /// target and returns the picture.
    ov::Image<float> draw(const std::vector<float>& points, const QColor& color,
        const Matrix4x4f& transform = identity4x4())
    {
        OffscreenTarget target(64, 64);
        m_renderer.beginDrawGL();
        m_renderer.setCamera(target.camera());
        m_renderer.setColor(color);
        m_renderer.setTransform(transform);
        m_renderer.geometry().setVertices(points);
        m_renderer.geometry().drawGL();
        m_renderer.endDrawGL();
        return target.read();
    }

    LineRenderer m_renderer;
};

} // namespace

TEST_F(LineRendererTest, ShaderTextsAreTheFixedOnes)
{
    EXPECT_STREQ(LineRenderer::kVertexShaderSource,
        "#version 330\nlayout(location=0) in vec3 in_vertex;uniform mat4 modelview;\n"
        "uniform mat4 projection;\nuniform mat4 transform;\nvoid main()\n{\n"
        "  gl_Position = projection * modelview * transform * vec4(in_vertex,1.0);\n}");
    EXPECT_STREQ(LineRenderer::kFragmentShaderSource,
        "#version 330\nuniform vec4 color;\nout vec4 FragColor;\nvoid main()\n{\n"
        "  FragColor = color;\n}");
    m_renderer.beginDrawGL();
    EXPECT_EQ(
        m_renderer.program().getVertexShader()->getSource(), LineRenderer::kVertexShaderSource);
    EXPECT_NE(m_renderer.program().getId(), 0u);
    m_renderer.endDrawGL();
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
}

TEST_F(LineRendererTest, SegmentsAppearWhereTheCameraSeesThem)
{
    // A horizontal line through the origin crosses the middle row; a
    // vertical one the middle column.
    struct Case {
        const char* name;
        std::vector<float> points;
        std::size_t onX, onY, offX, offY;
    };
    const Case cases[] = {
        { "horizontal", { -2, 0, 0, 2, 0, 0 }, 40, 32, 32, 50 },
        { "vertical", { 0, -2, 0, 0, 2, 0 }, 32, 45, 45, 32 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ov::Image<float> picture = draw(c.points, QColor(255, 0, 0));
        MIRAVEL::mview::test::writePicture(std::string("line-") + c.name, picture);
        const float onRed
            = std::max(pixel(picture, c.onX, c.onY, 0), pixel(picture, c.onX, c.onY - 1, 0));
        const float onRedSide
            = std::max(pixel(picture, c.onX - 1, c.onY, 0), pixel(picture, c.onX, c.onY, 0));
        // Smoothed lines cover a pixel partly.
        EXPECT_GT(std::max(onRed, onRedSide), 0.2f);
        EXPECT_EQ(pixel(picture, c.onX, c.onY, 1), 0.0f);
        EXPECT_EQ(pixel(picture, c.offX, c.offY, 0), 0.0f);
    }
}

TEST_F(LineRendererTest, TransformAndColourApply)
{
    // Moved up by 1 unit at distance 5 with a 90 degree view: 1/5 of the
    // half height above the middle, 32 + 6.4 rows.
    const ov::Image<float> picture
        = draw({ -2, 0, 0, 2, 0, 0 }, QColor(0, 255, 0), translation4x4({ 0, 1, 0 }));
    float best = 0.0f;
    std::size_t bestRow = 0;
    for (std::size_t y = 0; y < 64; ++y)
        if (pixel(picture, 20, y, 1) > best) {
            best = pixel(picture, 20, y, 1);
            bestRow = y;
        }
    EXPECT_GT(best, 0.2f);
    EXPECT_NEAR(static_cast<double>(bestRow), 38.0, 1.0);
    EXPECT_EQ(pixel(picture, 20, bestRow, 0), 0.0f);
}

TEST_F(LineRendererTest, EmptyGeometryDrawsWithoutAnyGLCall)
{
    MIRAVEL::mview::test::GLCallCounter counter;
    m_renderer.geometry().drawGL();
    EXPECT_EQ(counter.total(), 0);
    EXPECT_FALSE(m_renderer.geometry().isPrepared());
}

TEST_F(LineRendererTest, BufferGrowsAndIsRewritten)
{
    LineGeometry& geometry = m_renderer.geometry();
    geometry.setVertices(std::vector<float>(66, 1.0f));
    EXPECT_EQ(geometry.vertexCount(), 22);
    EXPECT_EQ(geometry.bufferSize(), 22 * 12);
    geometry.setVertices(std::vector<float>(72, 1.0f));
    EXPECT_EQ(geometry.vertexCount(), 24);
    EXPECT_EQ(geometry.bufferSize(), 24 * 12);
    // Fewer points keep the store and draw only the new count; a partial
    // vertex is dropped.
    geometry.setVertices(std::vector<float>(7, 1.0f));
    EXPECT_EQ(geometry.vertexCount(), 2);
    EXPECT_EQ(geometry.bufferSize(), 24 * 12);
}

TEST_F(LineRendererTest, UnprepareIsRepeatableAndDrawingPreparesAgain)
{
    LineGeometry& geometry = m_renderer.geometry();
    geometry.unprepareGL();
    EXPECT_FALSE(geometry.isPrepared());
    geometry.setVertices({ 0, 0, 0, 1, 1, 1 });
    geometry.unprepareGL();
    geometry.unprepareGL();
    EXPECT_FALSE(geometry.isPrepared());
    EXPECT_EQ(geometry.vertexCount(), 0);
    geometry.prepareGL();
    EXPECT_EQ(geometry.bufferSize(), 12);
}
