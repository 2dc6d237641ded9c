#pragma once

#include <miravel/mview/SceneObject.h>
#include <miravel/mview/VertexArrayObject.h>
#include <miravel/mview/VertexBufferObject.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace MIRAVEL::mview {

/// A scene object made of triangles: vertex positions and three indices per
/// triangle. Its GPU buffers are made on the first draw (and again after
/// `markForRebuild`), on the GL thread; `releaseGL` deletes them.
class TriangleMeshObject : public SceneObject {
public:
    /// An empty mesh (the class registry's "TriMesh").
    TriangleMeshObject() = default;
    TriangleMeshObject(std::vector<float> positions, std::vector<std::uint32_t> triangles);

    /// Triangles, or patches of three vertices when the material
    /// tessellates and `noPatches` is false.
    void drawGL(bool noPatches) override;
    /// Sorts the triangles by the depth of their centroids after
    /// projection (ascending or descending), keeps that order, rewrites the
    /// index buffer and draws.
    void drawGLSorted(const Scene& scene, const Camera& camera, bool ascending) override;
    /// The triangles' vertex indices in their current order.
    const std::vector<std::uint32_t>& getTriangles() const { return m_triangles; }
    /// Triangles with adjacency: six indices per triangle (the neighbour
    /// across an edge without one repeats the edge's far vertex).
    void drawGLAdjacency();
    /// Builds the buffers once; again only after markForRebuild or
    /// releaseGL.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    void releaseGL() override;
    void markForRebuild() { m_needsUpload = true; }
    /// The GL names of the vertex and index buffers (0 before they exist).
    unsigned int getVertexBufferId() const { return m_positionBuffer.getId(); }
    unsigned int getIndexBufferId() const { return m_indexBuffer.getId(); }
    std::shared_ptr<SceneObject> clone() const override;

    /// The smallest and largest vertex coordinates.
    std::pair<std::array<float, 3>, std::array<float, 3>> getBoundingBox() const;
    /// Adds `offset` to every vertex position.
    void translateVertices(const std::array<float, 3>& offset);

    const std::vector<float>& getPositions() const { return m_positions; }
    /// The adjacency indices, six per triangle.
    std::vector<std::uint32_t> adjacencyIndices() const;

private:
    void uploadBuffers();
    void releaseBuffers();

    std::vector<float> m_positions;
    std::vector<std::uint32_t> m_triangles;
    bool m_needsUpload = true;
    VertexArrayObject m_vertexArray;
    VertexBufferObject m_positionBuffer { 0x8892 }; // GL_ARRAY_BUFFER
    VertexBufferObject m_indexBuffer { 0x8893 }; // GL_ELEMENT_ARRAY_BUFFER
    VertexBufferObject m_adjacencyBuffer { 0x8893 };
    std::int64_t m_adjacencyCount = 0;
};

/// The CPU part of depth-sorted drawing: orders the triangles (three
/// vertex indices each) by the projected depth z/w of their centroids under
/// `clip` (row-major, object to clip space); a centroid behind the eye
/// (w <= 0) counts as the smallest depth.
void sortTrianglesByDepth(const std::vector<float>& positions,
    std::vector<std::uint32_t>& triangles, const std::array<float, 16>& clip, bool ascending);

} // namespace MIRAVEL::mview
