#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

/// The CPU geometry of one triangle mesh as an OBJ file keeps it: positions,
/// normals and texture coordinates with index lists of their own (triangle k
/// is entry k of each), and what derives from them: face and smooth normals,
/// tangents (one per position), the bounding box of the used positions, the
/// triangle adjacency and the single-index mesh for the GPU. A plain value;
/// instantiated for float. Failures are std::runtime_error ("Invalid vertex
/// index", "Invalid texcoord index", "TriMesh is empty"); the mesh may then
/// be partly changed.
template <typename T> class SimpleTriMesh {
public:
    using Vec3 = std::array<T, 3>;
    using Vec2 = std::array<T, 2>;
    using Triangle = std::array<std::uint32_t, 3>;
    /// The reader's marker of a missing normal or texture coordinate.
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    SimpleTriMesh();

    /// Position indices must be valid; an invalid texture index throws, or
    /// with `texCoordFallback` replaces every texture coordinate by its
    /// position's (x, y).
    void checkIndices(bool texCoordFallback);
    void computeFaceNormals();
    /// Unweighted sums of the face normals per position, normalised.
    void computeSmoothNormals();
    /// Smooth normals with tangents from the texture coordinates, made
    /// perpendicular to them (perpendicular normals without coordinates).
    void computeNormalsAndTangents();
    Vec3 computeFaceTangent(std::size_t triangle) const;
    /// Over the positions that triangles use; empty (largest float as
    /// minimum) without triangles.
    void computeBoundingBox();
    /// (0, 0) three times for a missing triangle or an invalid index.
    std::array<Vec2, 3> texCoordsOfTriangle(std::size_t triangle) const;
    /// One index per (position, normal, texture) triple, numbered in the
    /// order of first use; all indices must be valid.
    void makeSingleIndexMesh(SimpleTriMesh& out) const;
    /// Six indices per triangle (i0, a01, i1, a12, i2, a20), the far vertex
    /// across each edge, or the triangle's own third vertex at a boundary.
    /// A non-manifold edge keeps its first triangle and prints "Warning:
    /// Encountered non-manifold edge in triangle mesh!" on stdout.
    void computeAdjacency();

    std::vector<Vec3> positions;
    std::vector<Vec2> texCoords;
    std::vector<Vec3> normals;
    std::vector<Vec3> faceNormals;
    std::vector<Vec3> tangents;
    std::vector<Vec3> faceTangents;
    std::vector<Triangle> positionTriangles;
    std::vector<Triangle> normalTriangles;
    std::vector<Triangle> texCoordTriangles;
    std::vector<std::uint32_t> adjacency;
    /// Minimum and maximum corners.
    std::array<Vec3, 2> boundingBox;
    std::string name;
};

extern template class SimpleTriMesh<float>;

/// A unit vector at right angles to n; (1, 0, 0) for the zero vector.
std::array<float, 3> perpendicular(const std::array<float, 3>& n);

} // namespace MIRAVEL::mview
