#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <map>
#include <utility>

namespace MIRAVEL::mview {

TriangleMeshObject::TriangleMeshObject(
    std::vector<float> positions, std::vector<std::uint32_t> triangles)
    : m_positions(std::move(positions))
    , m_triangles(std::move(triangles))
{
}

std::shared_ptr<SceneObject> TriangleMeshObject::clone() const
{
    auto copy = std::make_shared<TriangleMeshObject>(m_positions, m_triangles);
    copyPlacementTo(*copy);
    return copy;
}

std::pair<std::array<float, 3>, std::array<float, 3>> TriangleMeshObject::getBoundingBox() const
{
    std::array<float, 3> low {}, high {};
    for (std::size_t i = 0; i + 2 < m_positions.size(); i += 3)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float value = m_positions[i + axis];
            if (i == 0 || value < low[axis])
                low[axis] = value;
            if (i == 0 || value > high[axis])
                high[axis] = value;
        }
    return { low, high };
}

void TriangleMeshObject::translateVertices(const std::array<float, 3>& offset)
{
    for (std::size_t i = 0; i + 2 < m_positions.size(); i += 3)
        for (std::size_t axis = 0; axis < 3; ++axis)
            m_positions[i + axis] += offset[axis];
    m_buffersDirty = true;
}

std::vector<std::uint32_t> TriangleMeshObject::adjacencyIndices() const
{
    // The vertex opposite each directed edge, found through the reversed
    // edge of the neighbouring triangle.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> opposite;
    const std::size_t count = m_triangles.size() / 3;
    for (std::size_t t = 0; t < count; ++t)
        for (std::size_t e = 0; e < 3; ++e)
            opposite[{ m_triangles[3 * t + e], m_triangles[3 * t + (e + 1) % 3] }]
                = m_triangles[3 * t + (e + 2) % 3];
    std::vector<std::uint32_t> indices;
    indices.reserve(count * 6);
    for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t e = 0; e < 3; ++e) {
            const std::uint32_t a = m_triangles[3 * t + e];
            const std::uint32_t b = m_triangles[3 * t + (e + 1) % 3];
            const auto found = opposite.find({ b, a });
            indices.push_back(a);
            indices.push_back(
                found != opposite.end() ? found->second : m_triangles[3 * t + (e + 2) % 3]);
        }
    }
    return indices;
}

void TriangleMeshObject::uploadBuffers()
{
    releaseGL();
    m_positionBuffer.create();
    m_positionBuffer.upload(static_cast<std::int64_t>(m_positions.size() * sizeof(float)),
        m_positions.data(), GL_STATIC_DRAW);
    m_vertexArray.create();
    m_vertexArray.bind();
    m_vertexArray.enableVertexAttribArray(0);
    m_positionBuffer.setAttribPointer(0, 3, GL_FLOAT, false, 0, 0);
    m_indexBuffer.create();
    m_indexBuffer.upload(static_cast<std::int64_t>(m_triangles.size() * sizeof(std::uint32_t)),
        m_triangles.data(), GL_STATIC_DRAW);
    m_vertexArray.unbind();
    const std::vector<std::uint32_t> adjacency = adjacencyIndices();
    m_adjacencyBuffer.create();
    m_vertexArray.bind();
    m_adjacencyBuffer.upload(static_cast<std::int64_t>(adjacency.size() * sizeof(std::uint32_t)),
        adjacency.data(), GL_STATIC_DRAW);
    m_vertexArray.unbind();
    m_adjacencyCount = static_cast<std::int64_t>(adjacency.size());
    m_buffersDirty = false;
}

void TriangleMeshObject::drawGL(bool noPatches)
{
    if (m_buffersDirty)
        uploadBuffers();
    const auto* glslMaterial = dynamic_cast<const GLSLMaterial*>(material.get());
    const bool patches = !noPatches && glslMaterial && glslMaterial->usesTessellation();
    m_vertexArray.bind();
    m_indexBuffer.bind();
    clearGLError("TriangleMeshObject::drawGL");
    if (patches)
        glPatchParameteri(GL_PATCH_VERTICES, 3);
    glDrawElements(patches ? GL_PATCHES : GL_TRIANGLES, static_cast<GLsizei>(m_triangles.size()),
        GL_UNSIGNED_INT, nullptr);
    checkGLError("Draw indexed triangles");
    m_vertexArray.unbind();
}

void TriangleMeshObject::drawAdjacency()
{
    if (m_buffersDirty)
        uploadBuffers();
    m_vertexArray.bind();
    m_adjacencyBuffer.bind();
    clearGLError("TriangleMeshObject::drawAdjacency");
    glDrawElements(
        GL_TRIANGLES_ADJACENCY, static_cast<GLsizei>(m_adjacencyCount), GL_UNSIGNED_INT, nullptr);
    checkGLError("Draw indexed triangle adjacencies");
    m_vertexArray.unbind();
}

void TriangleMeshObject::releaseGL()
{
    m_vertexArray.release();
    m_positionBuffer.release();
    m_indexBuffer.release();
    m_adjacencyBuffer.release();
    m_buffersDirty = true;
}

} // namespace MIRAVEL::mview
