#include <miravel/mview/Camera.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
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

void TriangleMeshObject::drawGLSorted(const Scene& scene, const Camera& camera, bool ascending)
{
    const std::array<float, 16> model = getObjectTransform(scene); // column by column
    const CameraMatrix projection = camera.getProjectionMatrix(false, 0); // row by row
    const CameraMatrix view = camera.getViewMatrix(false, 0);
    std::array<float, 16> clip {}; // P * V * M, row by row
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t k = 0; k < 4; ++k) {
                float pv = 0.0f;
                for (std::size_t j = 0; j < 4; ++j)
                    pv += projection[4 * r + j] * view[4 * j + k];
                clip[4 * r + c] += pv * model[4 * c + k];
            }
    sortTrianglesByDepth(m_positions, m_triangles, clip, ascending);
    if (m_needsUpload || m_indexBuffer.getId() == 0)
        uploadBuffers();
    else {
        // The element buffer binding belongs to the vertex array.
        m_vertexArray.bind();
        m_indexBuffer.upload(static_cast<std::int64_t>(m_triangles.size() * sizeof(std::uint32_t)),
            m_triangles.data(), GL_STATIC_DRAW);
        m_vertexArray.unbind();
    }
    drawGL(false);
}

void sortTrianglesByDepth(const std::vector<float>& positions,
    std::vector<std::uint32_t>& triangles, const std::array<float, 16>& clip, bool ascending)
{
    const std::size_t count = triangles.size() / 3;
    std::vector<std::pair<float, std::uint32_t>> depths(count);
    for (std::size_t t = 0; t < count; ++t) {
        std::array<float, 3> centroid {};
        for (std::size_t corner = 0; corner < 3; ++corner)
            for (std::size_t axis = 0; axis < 3; ++axis)
                centroid[axis] += positions[3 * triangles[3 * t + corner] + axis] / 3.0f;
        const float z
            = clip[8] * centroid[0] + clip[9] * centroid[1] + clip[10] * centroid[2] + clip[11];
        const float w
            = clip[12] * centroid[0] + clip[13] * centroid[1] + clip[14] * centroid[2] + clip[15];
        depths[t] = { w > 0.0f ? z / w : -3.4028235e38f, std::uint32_t(t) };
    }
    if (ascending)
        std::sort(depths.begin(), depths.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::sort(depths.begin(), depths.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::uint32_t> sorted(triangles.size());
    for (std::size_t t = 0; t < count; ++t)
        std::copy_n(&triangles[3 * std::size_t(depths[t].second)], 3, &sorted[3 * t]);
    triangles.swap(sorted);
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
