/*
 * Keeps a triangle mesh in memory and draws it with OpenGL as triangles, tessellation patches or
 * triangles with adjacency. Changing the vertices refreshes the bounds and sets a flag; the GL
 * buffers are rebuilt by the next prepareGL, which therefore has to run between a change and a
 * draw. The upload turns the mesh into one with a single index per corner and keeps a record of
 * each triangle, from which the sorted draw makes a new index order. Two vertex arrays share the
 * one vertex buffer and differ in their element buffer.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace MIRAVEL::mview {

namespace detail {

// The static local is initialised by the first call alone, so further calls return the stored
// result and the class is registered once.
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

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kOneThird = 0.33333334f;

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
        + (a[2] - b[2]) * (a[2] - b[2]));
}

float distance(const std::array<float, 2>& a, const std::array<float, 2>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]));
}

// z / w of `point` under `clip` (row-major); behind the eye the smallest depth.
float projectedDepth(const std::array<float, 16>& clip, const std::array<float, 3>& point)
{
    // Just the z and w rows of the matrix are needed. With z = 3 and w = 4 the depth is 0.75; with
    // z = -3 and w = -1 the quotient would be 3 and pass for a far point, so a w of zero or less
    // is caught first.
    const float z = clip[8] * point[0] + clip[9] * point[1] + clip[10] * point[2] + clip[11];
    const float w = clip[12] * point[0] + clip[13] * point[1] + clip[14] * point[2] + clip[15];
    return w > 0.0f ? z / w : -kLargest;
}

// The comparisons are strict, as std::sort requires; records of equal depth end up in no
// particular order.
template <typename Record> void sortByDepth(std::vector<Record>& records, bool ascending)
{
    if (ascending)
        std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return a.depth < b.depth; });
    else
        std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return a.depth > b.depth; });
}

// Cuts flat arrays into triples. Values that do not fill a triple are dropped, so 7 floats give 2
// positions, and the indices are copied unchecked.
SimpleTriMesh<float> meshOf(
    const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles)
{
    SimpleTriMesh<float> mesh;
    mesh.positions.resize(positions.size() / 3);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.positions[i] = { positions[3 * i], positions[3 * i + 1], positions[3 * i + 2] };
    mesh.positionTriangles.resize(triangles.size() / 3);
    for (std::size_t t = 0; t < mesh.positionTriangles.size(); ++t)
        mesh.positionTriangles[t]
            = { triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2] };
    return mesh;
}

} // namespace

// The box starts inverted, with its minimum above its maximum, which marks it as empty. The vertex
// arrays are only told their buffers here; GL names are made at the first upload.
TriangleMeshObject::TriangleMeshObject()
    : m_boundingBox { { { kLargest, kLargest, kLargest }, { -kLargest, -kLargest, -kLargest } } }
    , m_vertexBuffer(GL_ARRAY_BUFFER)
    , m_indexBuffer(GL_ELEMENT_ARRAY_BUFFER)
    , m_adjacencyBuffer(GL_ELEMENT_ARRAY_BUFFER)
    , m_triangleVao(m_vertexBuffer, m_indexBuffer)
    , m_adjacencyVao(m_vertexBuffer, m_adjacencyBuffer)
{
}

TriangleMeshObject::TriangleMeshObject(SimpleTriMesh<float> mesh)
    : TriangleMeshObject()
{
    setMesh(std::move(mesh));
}

TriangleMeshObject::TriangleMeshObject(
    const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles)
    : TriangleMeshObject(meshOf(positions, triangles))
{
}

TriangleMeshObject::~TriangleMeshObject()
{
    releaseBuffers();
}

// The copy receives the mesh but no GL names: setMesh marks it for upload, so it builds buffers of
// its own at its first prepareGL.
std::shared_ptr<SceneObject> TriangleMeshObject::clone() const
{
    auto copy = std::make_shared<TriangleMeshObject>();
    copyPropertiesTo(*copy);
    copy->m_boundingBox = m_boundingBox;
    copy->setMesh(m_mesh);
    return copy;
}

// Makes no GL call itself. The old buffers stay until uploadBuffers sees the flag.
void TriangleMeshObject::setMesh(SimpleTriMesh<float> mesh)
{
    m_mesh = std::move(mesh);
    m_needsUpload = true;
    updateBounds();
}

// Normals, tangents and texture coordinates stay valid because a shift changes no direction, yet
// the interleaved buffer holds the positions too and must be uploaded again as a whole.
void TriangleMeshObject::translateVertices(const std::array<float, 3>& offset)
{
    for (auto& position : m_mesh.positions)
        for (std::size_t axis = 0; axis < 3; ++axis)
            position[axis] += offset[axis];
    m_needsUpload = true;
    updateBounds();
}

void TriangleMeshObject::getTexCoordBounds(
    std::array<float, 3>& min, std::array<float, 3>& max) const
{
    min = m_texCoordMin;
    max = m_texCoordMax;
}

// Besides the bounds this finds how many object units one texture unit covers, as the ratio of the
// summed edge lengths. A triangle with sides 3, 4 and 5 mapped to sides 0.3, 0.4 and 0.5 gives 12
// / 1.2 = 10. An edge shared by two triangles counts twice in both sums.
float TriangleMeshObject::updateBounds()
{
    m_mesh.computeBoundingBox();
    m_boundingBox = m_mesh.boundingBox;
    // Without texture coordinates the first two axes keep this inverted range, minimum above
    // maximum; the third axis is 0 in both.
    m_texCoordMin = { kLargest, kLargest, 0.0f };
    m_texCoordMax = { -kLargest, -kLargest, 0.0f };
    for (const auto& uv : m_mesh.texCoords)
        for (std::size_t axis = 0; axis < 2; ++axis) {
            m_texCoordMin[axis] = std::min(m_texCoordMin[axis], uv[axis]);
            m_texCoordMax[axis] = std::max(m_texCoordMax[axis], uv[axis]);
        }
    double objectPerimeter = 0.0;
    double texturePerimeter = 0.0;
    for (std::size_t k = 0; k < m_mesh.positionTriangles.size(); ++k) {
        const auto& t = m_mesh.positionTriangles[k];
        // Indices past the end of the positions are skipped here, since reading through them would
        // leave the array.
        if (t[0] < m_mesh.positions.size() && t[1] < m_mesh.positions.size()
            && t[2] < m_mesh.positions.size()) {
            const auto& p = m_mesh.positions;
            objectPerimeter += distance(p[t[0]], p[t[1]]) + distance(p[t[0]], p[t[2]])
                + distance(p[t[1]], p[t[2]]);
        }
        const auto uv = m_mesh.texCoordsOfTriangle(k);
        texturePerimeter
            += distance(uv[0], uv[1]) + distance(uv[0], uv[2]) + distance(uv[1], uv[2]);
    }
    // Without triangles this is 0 / 0, not a number, and with texture edges of no length it is
    // infinite; the finite test catches both.
    const float quotient = static_cast<float>(objectPerimeter / texturePerimeter);
    // Without usable texture coordinates a texture unit is an object unit.
    m_unitsPerTexCoord = std::isfinite(quotient) ? quotient : 1.0f;
    return m_unitsPerTexCoord;
}

// Works on a copy that holds positions and their triangles alone, so the result indexes
// m_mesh.positions. The adjacency buffer is computed from the single-index mesh instead, and the
// two index sets are not interchangeable.
std::vector<std::uint32_t> TriangleMeshObject::adjacencyIndices() const
{
    SimpleTriMesh<float> positionsOnly;
    positionsOnly.positions = m_mesh.positions;
    positionsOnly.positionTriangles = m_mesh.positionTriangles;
    positionsOnly.computeAdjacency();
    // A member of a local is not moved implicitly on return, so without the move the vector would
    // be copied.
    return std::move(positionsOnly.adjacency);
}

void TriangleMeshObject::prepareGL(const RenderSettings& settings, Scene& scene)
{
    SceneObject::prepareGL(settings, scene);
    uploadBuffers();
}

// A vertex buffer name other than 0 stands for "all buffers exist". After releaseBuffers the name
// is 0, so the next call rebuilds them even when the mesh has not changed.
void TriangleMeshObject::uploadBuffers()
{
    if (m_vertexBuffer.getId() != 0) {
        if (!m_needsUpload)
            return;
        // Creating a buffer overwrites its stored name, so the old ones have to be deleted first
        // or they would leak.
        releaseBuffers();
    }
    SimpleTriMesh<float> single;
    m_mesh.makeSingleIndexMesh(single);
    // Binding an element buffer changes the bound vertex array, whoever's.
    glBindVertexArray(0);

    // Indices and records stay in memory after the upload because drawGLSorted reorders them
    // without going back to the mesh.
    m_indices.resize(3 * single.positionTriangles.size());
    m_triangleRecords.resize(single.positionTriangles.size());
    for (std::size_t k = 0; k < single.positionTriangles.size(); ++k) {
        const auto& t = single.positionTriangles[k];
        std::copy(t.begin(), t.end(), &m_indices[3 * k]);
        TriangleRecord& record = m_triangleRecords[k];
        record.depth = 0.0f;
        record.vertices = t;
        for (std::size_t axis = 0; axis < 3; ++axis)
            record.centroid[axis] = (single.positions[t[0]][axis] + single.positions[t[1]][axis]
                                        + single.positions[t[2]][axis])
                * kOneThird;
    }

    // A vertex without a normal, tangent or texture coordinate gets zeros.
    std::vector<float> vertices(11 * single.positions.size(), 0.0f);
    // Each vertex takes 11 floats: position at 0, normal at 3, tangent at 6, texture coordinate at
    // 9. The byte offsets 0, 12, 24 and 36 and the stride in VertexArrayBinding.cpp describe the
    // same layout and must change with it.
    for (std::size_t v = 0; v < single.positions.size(); ++v) {
        float* out = &vertices[11 * v];
        std::copy_n(single.positions[v].data(), 3, out);
        if (v < single.normals.size())
            std::copy_n(single.normals[v].data(), 3, out + 3);
        if (v < single.tangents.size())
            std::copy_n(single.tangents[v].data(), 3, out + 6);
        if (v < single.texCoords.size())
            std::copy_n(single.texCoords[v].data(), 2, out + 9);
    }

    m_indexBuffer.create();
    m_indexBuffer.upload(static_cast<std::int64_t>(m_indices.size() * sizeof(std::uint32_t)),
        m_indices.data(), GL_STATIC_DRAW);
    m_vertexBuffer.create();
    m_vertexBuffer.upload(static_cast<std::int64_t>(vertices.size() * sizeof(float)),
        vertices.data(), GL_STATIC_DRAW);
    m_vertexBuffer.unbind();

    // Computed from the single-index mesh so that the indices address the vertices just uploaded.
    single.computeAdjacency();
    m_adjacencyBuffer.create();
    m_adjacencyBuffer.upload(
        static_cast<std::int64_t>(single.adjacency.size() * sizeof(std::uint32_t)),
        single.adjacency.data(), GL_STATIC_DRAW);
    m_needsUpload = false;
}

// The index count comes from m_mesh but the indices from the last upload, so the mesh must not
// have changed in between. The vertex array is built on demand by bind, which throws while the
// buffers have no names.
void TriangleMeshObject::drawGL(bool forceTriangles)
{
    clearGLError("At beginning of TriangleMeshObject::drawGL()");
    m_triangleVao.bind();
    const auto* glslMaterial = dynamic_cast<const GLSLMaterial*>(material.get());
    const bool patches = !forceTriangles && glslMaterial && glslMaterial->usesTessellation();
    if (patches) {
        // GL uses these default levels when the program has no tessellation control shader; at 1
        // they leave each triangle undivided.
        const float outer[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        const float inner[2] = { 1.0f, 1.0f };
        glPatchParameteri(GL_PATCH_VERTICES, 3);
        glPatchParameterfv(GL_PATCH_DEFAULT_OUTER_LEVEL, outer);
        glPatchParameterfv(GL_PATCH_DEFAULT_INNER_LEVEL, inner);
    }
    glDrawElements(patches ? GL_PATCHES : GL_TRIANGLES,
        static_cast<GLsizei>(3 * m_mesh.positionTriangles.size()), GL_UNSIGNED_INT, nullptr);
    checkGLError("Draw indexed triangles");
    m_triangleVao.unbind();
}

// Sorts by the depth of the centroids, then draws as usual. Descending order draws the largest
// depth first and triangles whose centroid lies behind the eye last. Each record carries its own
// vertices, so the order left by an earlier call does no harm.
void TriangleMeshObject::drawGLSorted(const Scene& scene, const Camera& camera, bool ascending)
{
    const std::array<float, 16> model = getObjectTransform(scene); // column by column
    const CameraMatrix projection = camera.getProjectionMatrix(false, 0); // row by row
    const CameraMatrix view = camera.getViewMatrix(false, 0);
    std::array<float, 16> clip {}; // P * V * M, row by row
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t k = 0; k < 4; ++k) {
                // pv is the entry in row r and column k of P * V. The model matrix is stored by
                // columns, so its entry in row k and column c is at 4 * c + k: the x translation,
                // row 0 and column 3, is element 12.
                float pv = 0.0f;
                for (std::size_t j = 0; j < 4; ++j)
                    pv += projection[4 * r + j] * view[4 * j + k];
                clip[4 * r + c] += pv * model[4 * c + k];
            }
    for (TriangleRecord& record : m_triangleRecords)
        record.depth = projectedDepth(clip, record.centroid);
    sortByDepth(m_triangleRecords, ascending);
    for (std::size_t k = 0; k < m_triangleRecords.size(); ++k)
        std::copy_n(m_triangleRecords[k].vertices.data(), 3, &m_indices[3 * k]);
    // The element buffer binding belongs to the vertex array: bind ours.
    m_triangleVao.bind();
    // The unbind inside upload leaves element buffers bound, so the vertex array keeps this one
    // for the draw below.
    m_indexBuffer.upload(static_cast<std::int64_t>(m_indices.size() * sizeof(std::uint32_t)),
        m_indices.data(), GL_STATIC_DRAW);
    m_triangleVao.unbind();
    drawGL(false);
}

// Does for flat arrays what drawGLSorted does for the records. It expects three floats per vertex,
// three indices per triangle and each index below positions.size() / 3; none of this is checked.
void sortTrianglesByDepth(const std::vector<float>& positions,
    std::vector<std::uint32_t>& triangles, const std::array<float, 16>& clip, bool ascending)
{
    struct Depth {
        float depth;
        std::uint32_t triangle;
    };
    const std::size_t count = triangles.size() / 3;
    std::vector<Depth> depths(count);
    for (std::size_t t = 0; t < count; ++t) {
        std::array<float, 3> centroid {};
        for (std::size_t corner = 0; corner < 3; ++corner)
            for (std::size_t axis = 0; axis < 3; ++axis)
                centroid[axis] += positions[3 * triangles[3 * t + corner] + axis] * kOneThird;
        depths[t] = { projectedDepth(clip, centroid), std::uint32_t(t) };
    }
    sortByDepth(depths, ascending);
    // The triples are gathered into a second array, since moving them in place would overwrite
    // some that are still to be read.
    std::vector<std::uint32_t> sorted(triangles.size());
    for (std::size_t t = 0; t < count; ++t)
        std::copy_n(&triangles[3 * std::size_t(depths[t].triangle)], 3, &sorted[3 * t]);
    triangles.swap(sorted);
}

// Each triangle takes six indices: its corners are at the even places and the vertices of the
// neighbours across its edges at the odd ones. Like drawGL, it relies on an upload that matches
// m_mesh.
void TriangleMeshObject::drawGLAdjacency()
{
    clearGLError("TriangleMeshObject::drawGLAdjacency");
    m_adjacencyVao.bind();
    glDrawElements(GL_TRIANGLES_ADJACENCY,
        static_cast<GLsizei>(6 * m_mesh.positionTriangles.size()), GL_UNSIGNED_INT, nullptr);
    checkGLError("Draw indexed triangle adjacencies");
    m_adjacencyVao.unbind();
}

// The mesh stays in memory, so a later prepareGL can build the buffers again.
void TriangleMeshObject::releaseGL()
{
    releaseBuffers();
    SceneObject::releaseGL();
}

// Buffers are deleted by name with no look at the context, so a context that owns them has to be
// current, in the destructor as well. Names that are already 0 are passed over.
void TriangleMeshObject::releaseBuffers()
{
    m_triangleVao.release();
    m_adjacencyVao.release();
    m_vertexBuffer.release();
    m_indexBuffer.release();
    m_adjacencyBuffer.release();
}

} // namespace MIRAVEL::mview
