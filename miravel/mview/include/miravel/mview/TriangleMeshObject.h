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
    /// Replaces the mesh with the whole OBJ file (MeshFiles.cpp): indices
    /// checked, texture coordinates from the positions when the file's are
    /// missing, smooth normals and tangents; the object is named after the
    /// file. Returns the new units per texture coordinate. Throws "Cannot
    /// read <path>: file not found" for a missing file.
    float load(const std::filesystem::path& path);
    /// The mesh's block of the scene file after the base block: version 2
    /// and the seven arrays.
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    /// Versions 0 to 2; throws "Unsupported triangle mesh version in file"
    /// for a newer one and refuses indices and tangent counts the upload
    /// could not use ("Invalid vertex index", "Invalid texcoord index",
    /// "Invalid normal index", "Invalid tangent count").
    void read(std::istream& stream, utils::ProgressListener* progress) override;
    /// The ray test over every triangle (Picking.cpp); needs one face
    /// normal per triangle.
    bool intersect(const CameraRay& ray, SurfacePoint& hit, float tMin, float tMax) const override;
    /// The triangle holding the texture coordinate, or the nearest within
    /// 1e-4 in barycentric weights.
    bool findSurfacePoint(SurfacePoint& point, bool acceptOutside) const override;
    /// Adds `offset` to every vertex position.
    void translateVertices(const std::array<float, 3>& offset);

    /// Minimum and maximum corner in object space.
    const Box& getBoundingBox() const override { return m_boundingBox; }
    /// The range of all texture coordinates as (u, v, 0).
    void getTexCoordBounds(std::array<float, 3>& min, std::array<float, 3>& max) const override;
    /// Recomputes the bounds and the units per texture coordinate (summed
    /// object-space over summed texture-space triangle perimeters; 1 when
    /// that quotient is not finite) and returns the latter.
    float updateBounds();

    /// Builds the buffers once; again only after a change of the mesh or
    /// releaseGL.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The buffer step of prepareGL alone, for meshes drawn outside a scene.
    void uploadGL() { uploadBuffers(); }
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
