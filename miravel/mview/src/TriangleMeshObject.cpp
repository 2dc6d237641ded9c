#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <utility>

namespace MIRAVEL::mview {

namespace detail {

bool registerTriMeshClass()
{
    static const bool registered = [] {
        SceneObjectClassRegistry::instance().registerClass("TriMesh", L"Triangle Mesh",
            typeid(TriangleMeshObject), [] { return new TriangleMeshObject(); });
        return true;
    }();
    return registered;
}

} // namespace detail

namespace {

// At program start; the registry refers to the function above, so this
// file is linked wherever the registry is.
[[maybe_unused]] const bool kTriMeshRegistered = detail::registerTriMeshClass();

} // namespace

TriangleMeshObject::TriangleMeshObject(
    std::vector<float> positions, std::vector<std::uint32_t> triangles)
    : m_positions(std::move(positions))
    , m_triangles(std::move(triangles))
{
}

std::shared_ptr<SceneObject> TriangleMeshObject::clone() const
{
    auto copy = std::make_shared<TriangleMeshObject>(m_positions, m_triangles);
    copyPropertiesTo(*copy);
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
    m_needsUpload = true;
}

std::vector<std::uint32_t> TriangleMeshObject::adjacencyIndices() const
{
    SimpleTriMesh<float> mesh;
    mesh.positions.resize(m_positions.size() / 3);
    mesh.positionTriangles.resize(m_triangles.size() / 3);
    for (std::size_t t = 0; t < mesh.positionTriangles.size(); ++t)
        mesh.positionTriangles[t]
            = { m_triangles[3 * t], m_triangles[3 * t + 1], m_triangles[3 * t + 2] };
    mesh.computeAdjacency();
    return std::move(mesh.adjacency);
}

void TriangleMeshObject::prepareGL(const RenderSettings& settings, Scene& scene)
{
    SceneObject::prepareGL(settings, scene);
    if (m_needsUpload || m_positionBuffer.getId() == 0)
        uploadBuffers();
}

void TriangleMeshObject::uploadBuffers()
{
    releaseBuffers();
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
    m_needsUpload = false;
}

void TriangleMeshObject::drawGL(bool noPatches)
{
    if (m_needsUpload)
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

void TriangleMeshObject::drawGLAdjacency()
{
    if (m_needsUpload)
        uploadBuffers();
    m_vertexArray.bind();
    m_adjacencyBuffer.bind();
    clearGLError("TriangleMeshObject::drawGLAdjacency");
    glDrawElements(
        GL_TRIANGLES_ADJACENCY, static_cast<GLsizei>(m_adjacencyCount), GL_UNSIGNED_INT, nullptr);
    checkGLError("Draw indexed triangle adjacencies");
    m_vertexArray.unbind();
}

void TriangleMeshObject::releaseGL()
{
    releaseBuffers();
    SceneObject::releaseGL();
}

void TriangleMeshObject::releaseBuffers()
{
    m_vertexArray.release();
    m_positionBuffer.release();
    m_indexBuffer.release();
    m_adjacencyBuffer.release();
    m_needsUpload = true;
}

} // namespace MIRAVEL::mview
