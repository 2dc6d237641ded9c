#pragma once

#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/VertexArrayBinding.h>
#include <miravel/mview/VertexBufferObject.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace MIRAVEL::mview {

/// A scene object made of a triangle mesh kept as read (positions, normals
/// and texture coordinates with indices of their own). For drawing it
/// builds a single-index copy in GPU buffers, interleaved as position,
/// normal, tangent and texture coordinate (locations 0 to 3, 11 floats per
/// vertex); each draw binds a vertex array of the current context.
class TriangleMeshObject : public SceneObject {
public:
    using Box = std::array<std::array<float, 3>, 2>;

    /// An empty mesh (the class registry's "TriMesh"); no GL call.
    TriangleMeshObject();
    explicit TriangleMeshObject(SimpleTriMesh<float> mesh);
    /// Positions (x, y, z each) and three position indices per triangle,
    /// without normals or texture coordinates.
    TriangleMeshObject(
        const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles);
    ~TriangleMeshObject() override;

    std::shared_ptr<SceneObject> clone() const override;

    const SimpleTriMesh<float>& getMesh() const { return m_mesh; }
    /// Replaces the geometry; the buffers are built again at the next
    /// preparation. Its indices must be valid.
    void setMesh(SimpleTriMesh<float> mesh);
    /// Replaces the mesh with every face of an OBJ file (readObj), checks
    /// its indices (texture coordinates falling back to the positions'
    /// x and y), computes smooth normals and tangents and names the object
    /// after the file name, extension included. Returns the new units per
    /// texture coordinate. A missing path throws std::runtime_error "Cannot
    /// read <path>: file not found" before the file is opened.
    float load(const std::filesystem::path& path);
    /// Adds `offset` to every vertex position.
    void translateVertices(const std::array<float, 3>& offset);

    /// Minimum and maximum corner in object space.
    const Box& getBoundingBox() const { return m_boundingBox; }
    /// The range of all texture coordinates as (u, v, 0).
    void getTexCoordBounds(std::array<float, 3>& min, std::array<float, 3>& max) const;
    /// Recomputes the bounds and the units per texture coordinate (summed
    /// object-space over summed texture-space triangle perimeters; 1 when
    /// that quotient is not finite) and returns the latter.
    float updateBounds();

    /// Builds the buffers once; again only after a change of the mesh or
    /// releaseGL.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    void releaseGL() override;
    /// Triangles, or patches of three vertices when the material
    /// tessellates and `forceTriangles` is false.
    void drawGL(bool forceTriangles) override;
    /// Sorts the triangles by the depth of their centroids after
    /// projection (ascending or descending), keeps that order for the next
    /// call, rewrites the index buffer and draws.
    void drawGLSorted(const Scene& scene, const Camera& camera, bool ascending) override;
    /// Triangles with adjacency, six indices each.
    void drawGLAdjacency();

    /// The single-index triangles in their current (drawn) order.
    const std::vector<std::uint32_t>& getTriangles() const { return m_indices; }
    /// The adjacency indices of the mesh's position triangles, six per
    /// triangle.
    std::vector<std::uint32_t> adjacencyIndices() const;
    /// The GL names of the vertex and index buffers (0 before they exist).
    unsigned int getVertexBufferId() const { return m_vertexBuffer.getId(); }
    unsigned int getIndexBufferId() const { return m_indexBuffer.getId(); }
    /// The vertex array name of the triangle draw (0 before the first draw).
    unsigned int getTriangleVertexArrayId() const { return m_triangleVao.getVertexArrayId(); }

private:
    struct TriangleRecord {
        float depth;
        std::array<float, 3> centroid;
        std::array<std::uint32_t, 3> vertices;
    };

    void uploadBuffers();
    void releaseBuffers();

    Box m_boundingBox;
    bool m_needsUpload = false;
    std::array<float, 3> m_texCoordMin {};
    std::array<float, 3> m_texCoordMax {};
    SimpleTriMesh<float> m_mesh;
    VertexBufferObject m_vertexBuffer;
    VertexBufferObject m_indexBuffer;
    VertexBufferObject m_adjacencyBuffer;
    VertexArrayBinding m_triangleVao;
    VertexArrayBinding m_adjacencyVao;
    std::vector<std::uint32_t> m_indices;
    std::vector<TriangleRecord> m_triangleRecords;
};

/// The CPU part of depth-sorted drawing: orders the triangles (three
/// vertex indices each) by the projected depth z/w of their centroids under
/// `clip` (row-major, object to clip space); a centroid behind the eye
/// (w <= 0) counts as the smallest depth.
void sortTrianglesByDepth(const std::vector<float>& positions,
    std::vector<std::uint32_t>& triangles, const std::array<float, 16>& clip, bool ascending);

} // namespace MIRAVEL::mview
