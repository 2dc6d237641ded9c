#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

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
    EXPECT_TRUE(glIsBuffer(vertices));

    // A changed mesh is uploaded again at the next preparation.
    mesh->markForRebuild();
    mesh->prepareGL(m_settings, m_scene);
    std::int32_t size = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->getIndexBufferId());
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 3 * 4);

    mesh->releaseGL();
    copy->releaseGL();
    EXPECT_FALSE(mesh->prepared);
    EXPECT_EQ(mesh->getVertexBufferId(), 0u);
    EXPECT_FALSE(glIsBuffer(vertices));
}

TEST_F(MeshObjects, SortedDrawingPutsTheFartherTriangleFirstWhenDescending)
{
    // The near triangle (z = -2) first, the far one (z = -5) second.
    TriangleMeshObject mesh(
        { 0, 0, -2, 1, 0, -2, 0, 1, -2, 0, 0, -5, 1, 0, -5, 0, 1, -5 }, { 0, 1, 2, 3, 4, 5 });
    mesh.prepareGL(m_settings, m_scene);
    Camera camera;
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 0.5f;
    camera.farDistance = 50.0f;
    camera.verticalFov = 1.0f;
    camera.setViewport(64, 64);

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
    EXPECT_EQ(mesh.getTriangles(), indexBuffer());
    mesh.drawGLSorted(m_scene, camera, true);
    EXPECT_EQ(indexBuffer(), (std::vector<std::uint32_t> { 0, 1, 2, 3, 4, 5 }));
    mesh.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
