/*
 * Follows a triangle mesh object from its GL buffers to its pixels, and checks its bounds without
 * any GL. The first fixture supplies the settings and scene that prepareGL takes; the second adds
 * a program that writes vertex attributes out as colour, so that a picture shows both the vertex
 * layout and the winding. A mesh is prepared before it is drawn and released before its test ends,
 * with a context current. One test draws the same mesh from two contexts that share objects.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {
namespace {

class MeshObjects : public test::GLTest {
protected:
    std::shared_ptr<TriangleMeshObject> triangle()
    {
        return std::make_shared<TriangleMeshObject>(
            std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 },
            std::vector<std::uint32_t> { 0, 1, 2 });
    }
    RenderSettings m_settings;
    Scene m_scene;
};

// The clone takes over the mesh but not the GL names or the prepared flag. If both held the same
// names, releasing one would delete the buffers of the other.
TEST_F(MeshObjects, PreparingTwiceKeepsTheBuffersAndAClonePreparesItsOwn)
{
    const auto mesh = triangle();
    EXPECT_FALSE(mesh->prepared);
    mesh->prepareGL(m_settings, m_scene);
    EXPECT_TRUE(mesh->prepared);
    const unsigned int vertices = mesh->getVertexBufferId();
    const unsigned int indices = mesh->getIndexBufferId();
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(indices, 0u);
    mesh->prepareGL(m_settings, m_scene);
    EXPECT_EQ(mesh->getVertexBufferId(), vertices);
    EXPECT_EQ(mesh->getIndexBufferId(), indices);

    const auto copy = std::dynamic_pointer_cast<TriangleMeshObject>(mesh->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getVertexBufferId(), 0u);
    EXPECT_FALSE(copy->prepared);
    copy->prepareGL(m_settings, m_scene);
    EXPECT_NE(copy->getVertexBufferId(), 0u);
    EXPECT_NE(copy->getVertexBufferId(), vertices);
    // Preparing the copy must not have cost the original its buffer.
    EXPECT_TRUE(glIsBuffer(vertices));

    // A changed mesh is uploaded again at the next preparation.
    mesh->setMesh(
        TriangleMeshObject({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 }, { 0, 1, 2, 2, 1, 3 }).getMesh());
    mesh->prepareGL(m_settings, m_scene);
    std::int32_t size = 0;
    // The copy-read binding point is there for such access and leaves the index buffer binding of
    // a vertex array alone. The new mesh has two triangles, so 6 indices of 4 bytes make 24 bytes,
    // where the old one had 12; the size therefore proves the upload.
    glBindBuffer(GL_COPY_READ_BUFFER, mesh->getIndexBufferId());
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    EXPECT_EQ(size, 6 * 4);

    mesh->releaseGL();
    copy->releaseGL();
    // Releasing must also reset the flag and the names, or a later preparation would take the mesh
    // for ready. The vertex buffer name from the first preparation has to be dead by now as well.
    EXPECT_FALSE(mesh->prepared);
    EXPECT_EQ(mesh->getVertexBufferId(), 0u);
    EXPECT_FALSE(glIsBuffer(vertices));
}

// The last argument of drawGLSorted picks the direction: false puts the farther triangle first,
// true the nearer one. The sorting shows in the index buffer, where the three indices of a
// triangle move together, so no picture is needed.
TEST_F(MeshObjects, SortedDrawingPutsTheFartherTriangleFirstWhenDescending)
{
    // The near triangle (z = -2) first, the far one (z = -5) second.
    TriangleMeshObject mesh(
        { 0, 0, -2, 1, 0, -2, 0, 1, -2, 0, 0, -5, 1, 0, -5, 0, 1, -5 }, { 0, 1, 2, 3, 4, 5 });
    mesh.prepareGL(m_settings, m_scene);
    Camera camera;
    // Seen along -z, the triangle at z = -5 is deeper than the one at z = -2. The three vectors
    // form a right-angled frame of unit length.
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 0.5f;
    camera.farDistance = 50.0f;
    camera.verticalFov = 1.0f;
    camera.setViewport(64, 64);

    // Reads the indices back from GL, so the checks see what a draw would use and not merely the
    // copy in memory.
    const auto indexBuffer = [&mesh] {
        std::vector<std::uint32_t> indices(6);
        glBindBuffer(GL_COPY_READ_BUFFER, mesh.getIndexBufferId());
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 6 * 4, indices.data());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return indices;
    };
    mesh.drawGLSorted(m_scene, camera, false);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(indexBuffer(), (std::vector<std::uint32_t> { 3, 4, 5, 0, 1, 2 }));
    // The copy in memory is reordered along with the buffer.
    EXPECT_EQ(mesh.getTriangles(), indexBuffer());
    mesh.drawGLSorted(m_scene, camera, true);
    EXPECT_EQ(indexBuffer(), (std::vector<std::uint32_t> { 0, 1, 2, 3, 4, 5 }));
    mesh.releaseGL();
}

constexpr int kTarget = 64;

// Every attribute of the layout reaches the shader: the colour is (normal x,
// normal y, texture v, tangent x), so a wrong offset or stride shows.
constexpr const char* kLayoutVertexShader
    = "#version 330\nin vec3 in_vertex;\nin vec3 in_normal;\nin vec3 in_tangent;\n"
      "in vec2 in_texCoord;\nout vec4 colour;\nvoid main() { colour = vec4(in_normal.xy, "
      "in_texCoord.y, in_tangent.x); gl_Position = vec4(in_vertex, 1.0); }\n";
constexpr const char* kLayoutFragmentShader
    = "#version 330\nin vec4 colour;\nout vec4 FragColor;\nvoid main() { FragColor = colour; "
      "}\n";
// The numbers repeat those in windingTriangle in the order the vertex shader writes them. They are
// all different, so exchanged attributes show, and exact in binary, so some checks can compare
// without a tolerance.
const std::array<float, 4> kLayoutColour { 0.25f, 0.5f, 0.375f, 0.625f };

// A triangle in clip space, counter-clockwise seen from +z, with one normal,
// tangent and texture coordinate for all corners.
SimpleTriMesh<float> windingTriangle(bool counterClockwise)
{
    SimpleTriMesh<float> mesh;
    mesh.positions = { { -0.8f, -0.8f, 0.0f }, { 0.8f, -0.8f, 0.0f }, { 0.0f, 0.8f, 0.0f } };
    mesh.normals = { { 0.25f, 0.5f, 0.0f } };
    // Tangents come one for each position, while the single normal and texture coordinate are
    // reached through index triples of their own. The mesh object has to bring these different
    // index sets together for drawing. The u of 0.125 differs from the v of 0.375, so reading the
    // wrong component would be noticed.
    mesh.tangents = std::vector<std::array<float, 3>>(3, { 0.625f, 0.0f, 0.0f });
    mesh.texCoords = { { 0.125f, 0.375f } };
    mesh.positionTriangles = { counterClockwise ? SimpleTriMesh<float>::Triangle { 0, 1, 2 }
                                                : SimpleTriMesh<float>::Triangle { 0, 2, 1 } };
    mesh.normalTriangles = { { 0, 0, 0 } };
    mesh.texCoordTriangles = { { 0, 0, 0 } };
    return mesh;
}

// The picture of windingTriangle(true) by the pixel-centre rule: no pixel
// centre lies on an edge.
ov::Image<float> expectedTriangle()
{
    ov::Image<float> picture(kTarget, kTarget, 1, 4);
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x) {
            // Pixel centres in clip space: x = 32 gives 65 / 64 - 1 = 0.015625.
            const float px = (2.0f * float(x) + 1.0f) / kTarget - 1.0f;
            const float py = (2.0f * float(y) + 1.0f) / kTarget - 1.0f;
            // The slanted edges run from y = -0.8 to 0.8 while x moves by 0.8, hence half the
            // height above the base. At py = 0 the triangle spans -0.4 to 0.4.
            const bool inside
                = py > -0.8f && px > -0.8f + (py + 0.8f) / 2.0f && px < 0.8f - (py + 0.8f) / 2.0f;
            for (int c = 0; c < 4; ++c)
                picture(x, y, 0, c) = inside ? kLayoutColour[c] : 0.0f;
        }
    return picture;
}

class MeshPictures : public MeshObjects {
protected:
    void SetUp() override
    {
        MeshObjects::SetUp();
        if (IsSkipped())
            return;
        m_vertex.setSource(kLayoutVertexShader);
        m_fragment.setSource(kLayoutFragmentShader);
        m_program.setVertexShader(&m_vertex);
        m_program.setFragmentShader(&m_fragment);
        // The vertex shader gives its inputs no locations, so the program is told their names
        // here, before its first use in draw.
        m_program.setAttributeNames({ "in_vertex", "in_normal", "in_tangent", "in_texCoord" });
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The draw helper switches culling off itself; this covers a test that left it
            // halfway.
            glDisable(GL_CULL_FACE);
            m_program.release();
        }
        MeshObjects::TearDown();
    }
    // Draws `mesh` with back faces culled into a new target of the current
    // context and returns the picture.
    ov::Image<float> draw(TriangleMeshObject& mesh)
    {
        // Framebuffer objects are not shared between contexts, so each call makes and releases its
        // own target. That lets the same helper work in the second context.
        Framebuffer target;
        test::makeFloatTarget(target, kTarget, kTarget);
        target.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, kTarget, kTarget);
        // Only culling decides; earlier tests may leave other state set.
        for (GLenum test : { GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_BLEND })
            glDisable(test);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // A culled triangle leaves these zeros, while a drawn pixel has 0.625 in alpha.
        target.clearColorBuffer(0, 0.0f, 0.0f, 0.0f, 0.0f);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        m_program.use();
        mesh.drawGL(true);
        m_program.unbind();
        glDisable(GL_CULL_FACE);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        ov::Image<float> picture = test::readFramebuffer(kTarget, kTarget);
        target.unbind();
        target.release();
        return picture;
    }

    // The program holds pointers to the two shaders. Being declared after them, it is destroyed
    // before them.
    GLSLShader m_vertex { GL_VERTEX_SHADER };
    GLSLShader m_fragment { GL_FRAGMENT_SHADER };
    GLSLShaderProgram m_program;
};

TEST_F(MeshPictures, ACounterClockwiseTriangleIsAFrontFaceWithEveryAttributeInPlace)
{
    TriangleMeshObject front(windingTriangle(true));
    front.prepareGL(m_settings, m_scene);
    const ov::Image<float> picture = draw(front);
    EXPECT_TRUE(test::picturesMatch("mesh-ccw-triangle", picture, expectedTriangle(), 1e-6f));
    // Checks one pixel well inside and one in the corner outside, independently of the computed
    // picture.
    EXPECT_FLOAT_EQ(picture(kTarget / 2, kTarget / 2, 0, 3), kLayoutColour[3]);
    EXPECT_EQ(picture(0, 0, 0, 3), 0.0f);

    // The same triangle wound the other way is a back face.
    TriangleMeshObject back(windingTriangle(false));
    back.prepareGL(m_settings, m_scene);
    EXPECT_EQ(draw(back)(kTarget / 2, kTarget / 2, 0, 3), 0.0f);
    front.releaseGL();
    back.releaseGL();
}

TEST_F(MeshPictures, ASecondContextDrawsThroughAVertexArrayOfItsOwn)
{
    // Contexts in a share group have buffers, textures and programs in common, but not vertex
    // arrays. The mesh therefore needs a vertex array for each context, over the same buffers.
    test::HeadlessGL* second = test::HeadlessGL::instance()->sharingContext();
    ASSERT_TRUE(second) << "no second OpenGL context sharing objects";
    TriangleMeshObject mesh(windingTriangle(true));
    mesh.prepareGL(m_settings, m_scene);
    EXPECT_EQ(draw(mesh)(kTarget / 2, kTarget / 2, 0, 1), kLayoutColour[1]);
    const unsigned int firstArray = mesh.getTriangleVertexArrayId();
    ASSERT_NE(firstArray, 0u);

    second->makeCurrent();
    // The second context holds vertex arrays of its own up to the first
    // context's name, so that name alone would find the wrong one.
    std::vector<GLuint> foreign(firstArray);
    glGenVertexArrays(GLsizei(foreign.size()), foreign.data());
    // A generated name becomes a vertex array only when it is first bound. Without this loop
    // glIsVertexArray would still say no to these names.
    for (GLuint name : foreign)
        glBindVertexArray(name);
    glBindVertexArray(0);
    // Makes sure the trap is set: the first context's name now stands for a foreign array in this
    // context.
    ASSERT_TRUE(glIsVertexArray(firstArray));
    const ov::Image<float> picture = draw(mesh);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(test::picturesMatch("mesh-second-context", picture, expectedTriangle(), 1e-6f));
    const unsigned int secondArray = mesh.getTriangleVertexArrayId();
    EXPECT_TRUE(glIsVertexArray(secondArray));
    // The mesh must have made an array of its own here and not have drawn through one of the
    // foreign ones.
    EXPECT_EQ(std::count(foreign.begin(), foreign.end(), secondArray), 0);
    glDeleteVertexArrays(GLsizei(foreign.size()), foreign.data());
    second->doneCurrent();

    // Back in the first context the mesh draws again.
    test::HeadlessGL::instance()->makeCurrent();
    // Drawing in the second context must not have spoilt the first one's array. The release
    // follows with this context current.
    EXPECT_EQ(draw(mesh)(kTarget / 2, kTarget / 2, 0, 1), kLayoutColour[1]);
    mesh.releaseGL();
}

TEST(MeshBounds, UnitsPerTextureCoordinateAreThePerimeterQuotient)
{
    // A 4 x 2 rectangle mapped onto the unit square: perimeters 4 + 2 +
    // sqrt(20) per triangle against 1 + 1 + sqrt(2).
    SimpleTriMesh<float> mesh;
    mesh.positions = { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 2, 0 }, { 0, 2, 0 } };
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    TriangleMeshObject object(mesh);
    // Both triangles have the same perimeters, so the sums over the two keep the ratio of one:
    // 10.472 / 3.414, about 3.067 units.
    const float expected = float((6.0 + std::sqrt(20.0)) / (2.0 + std::sqrt(2.0)));
    EXPECT_FLOAT_EQ(object.getUnitsPerTexCoord(), expected);
    EXPECT_EQ(object.getBoundingBox()[1], (std::array<float, 3> { 4, 2, 0 }));
    std::array<float, 3> low {}, high {};
    object.getTexCoordBounds(low, high);
    EXPECT_EQ(low, (std::array<float, 3> { 0, 0, 0 }));
    // Texture coordinates have two components here, and the third bound stays 0.
    EXPECT_EQ(high, (std::array<float, 3> { 1, 1, 0 }));
    const auto copy = std::dynamic_pointer_cast<TriangleMeshObject>(object.clone());
    EXPECT_FLOAT_EQ(copy->getUnitsPerTexCoord(), expected);

    // Without usable texture coordinates the quotient is not finite: 1.
    mesh.texCoords.clear();
    EXPECT_EQ(TriangleMeshObject(mesh).getUnitsPerTexCoord(), 1.0f);
    EXPECT_EQ(TriangleMeshObject().getUnitsPerTexCoord(), 1.0f);
    // With no positions the lower corner keeps the largest float, the usual start of a search for
    // a minimum.
    EXPECT_EQ(TriangleMeshObject().getBoundingBox()[0][0], 3.4028235e38f);
}

} // namespace
} // namespace MIRAVEL::mview
