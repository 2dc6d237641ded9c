/*
 * Checks the indexed triangle mesh on small hand-made meshes whose results can be worked out on
 * paper. The cases cover adjacency lists, merging separate index lists into one, index validation,
 * normals and tangents, and bounding boxes. Each test fills the public arrays directly, calls one
 * or more compute methods and compares the arrays they fill. Positions, normals and texture
 * coordinates have their own triangle lists, and much of the checking is about how these lists
 * relate.
 */
#include <miravel/mview/SimpleTriMesh.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

using Mesh = SimpleTriMesh<float>;
using Triangle = Mesh::Triangle;

// Position i is (i, i * i, 1), for example (3, 9, 1) for i = 3. The points lie on a parabola, so
// no three are collinear and triangles with distinct indices have an area. The other arrays stay
// empty.
Mesh fromTriangles(std::size_t positionCount, std::vector<Triangle> triangles)
{
    Mesh mesh;
    for (std::size_t i = 0; i < positionCount; ++i)
        mesh.positions.push_back({ float(i), float(i * i), 1.0f });
    mesh.positionTriangles = std::move(triangles);
    return mesh;
}

TEST(SimpleTriMesh, AdjacencyNamesTheFarVertexAcrossEachEdge)
{
    Mesh single = fromTriangles(3, { { 0, 1, 2 } });
    single.computeAdjacency();
    // Six entries per triangle: each corner is followed by the far vertex across the edge that
    // starts there. An edge without a neighbour names the triangle's own opposite vertex, so edge
    // 0-1 holds 2 here.
    EXPECT_EQ(single.adjacency, (std::vector<std::uint32_t> { 0, 2, 1, 0, 2, 1 }));

    Mesh pair = fromTriangles(4, { { 0, 1, 2 }, { 2, 1, 3 } });
    testing::internal::CaptureStdout();
    pair.computeAdjacency();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The triangles share edge 1-2. The first one sees 3 across it and the second sees 0; the open
    // edges fall back to their own opposite vertex.
    EXPECT_EQ(pair.adjacency, (std::vector<std::uint32_t> { 0, 2, 1, 3, 2, 1, 2, 0, 1, 2, 3, 1 }));
}

TEST(SimpleTriMesh, NonManifoldEdgesWarnOnceEachAndKeepTheFirstTriangle)
{
    // Two triangles per edge are still accepted without a warning, even when they are identical
    // and run in the same direction.
    Mesh twice = fromTriangles(3, { { 0, 1, 2 }, { 0, 1, 2 } });
    testing::internal::CaptureStdout();
    twice.computeAdjacency();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Edge 0-1 belongs to all three triangles, the other edges to at most two, so exactly one
    // warning is due.
    Mesh fan = fromTriangles(4, { { 0, 1, 2 }, { 0, 1, 3 }, { 1, 0, 3 } });
    testing::internal::CaptureStdout();
    fan.computeAdjacency();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Warning: Encountered non-manifold edge in triangle mesh!\n");
    // Across 0-1 the third triangle sees the first one's far vertex 2.
    EXPECT_EQ(fan.adjacency[12 + 1], 2u);
}

TEST(SimpleTriMesh, ACubeBecomesTwentyFourVerticesInFirstUseOrder)
{
    Mesh cube;
    for (int i = 0; i < 8; ++i)
        cube.positions.push_back({ float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1) });
    cube.normals
        = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, { 0, 0, 1 } };
    cube.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    // Faces are listed in the order of the normals above (-x, +x, -y, +y, -z, +z), so the face
    // number f doubles as the normal index.
    const std::array<std::array<std::uint32_t, 4>, 6> faces { { { 0, 4, 6, 2 }, { 1, 3, 7, 5 },
        { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 2, 3, 1 }, { 4, 5, 7, 6 } } };
    for (std::uint32_t f = 0; f < 6; ++f) {
        const auto& q = faces[f];
        cube.positionTriangles.push_back({ q[0], q[1], q[2] });
        cube.positionTriangles.push_back({ q[0], q[2], q[3] });
        cube.normalTriangles.push_back({ f, f, f });
        cube.normalTriangles.push_back({ f, f, f });
        cube.texCoordTriangles.push_back({ 0, 1, 2 });
        cube.texCoordTriangles.push_back({ 0, 2, 3 });
    }
    Mesh single;
    cube.makeSingleIndexMesh(single);
    // A vertex is one combination of position, normal and texture coordinate. The 36 triangle
    // corners reduce to 24, because the two triangles of a face share two corners while different
    // faces have different normals.
    ASSERT_EQ(single.positions.size(), 24u);
    EXPECT_EQ(single.normals.size(), 24u);
    EXPECT_EQ(single.texCoords.size(), 24u);
    ASSERT_EQ(single.positionTriangles.size(), 12u);
    // Vertices are numbered as they first appear: the first triangle creates 0, 1, 2, the second
    // reuses 0 and 2 and adds 3, and the next face starts at 4.
    EXPECT_EQ(single.positionTriangles[0], (Triangle { 0, 1, 2 }));
    EXPECT_EQ(single.positionTriangles[1], (Triangle { 0, 2, 3 }));
    EXPECT_EQ(single.positionTriangles[2], (Triangle { 4, 5, 6 }));
    EXPECT_EQ(single.normalTriangles, single.positionTriangles);
    EXPECT_EQ(single.texCoordTriangles, single.positionTriangles);
    // Vertex 5 is the second corner of face 1, which is old position 3 with normal 1.
    EXPECT_EQ(single.positions[5], cube.positions[3]);
    EXPECT_EQ(single.normals[5], cube.normals[1]);
    EXPECT_EQ(single.texCoords[6], cube.texCoords[2]);
    // The result has its bounding box although nothing here asked for it; adjacency, in contrast,
    // stays empty.
    EXPECT_EQ(single.boundingBox[0], (Mesh::Vec3 { 0, 0, 0 }));
    EXPECT_EQ(single.boundingBox[1], (Mesh::Vec3 { 1, 1, 1 }));
    EXPECT_TRUE(single.adjacency.empty());
}

TEST(SimpleTriMesh, IndexChecksAndThePlanarTextureFallback)
{
    // Three positions allow indices 0 to 2, so 3 is the first invalid one.
    Mesh outside = fromTriangles(3, { { 0, 1, 3 } });
    EXPECT_THROW(
        {
            try {
                outside.checkIndices(true);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Invalid vertex index");
                // Thrown again so that the outer macro can check the type after the text was
                // checked here.
                throw;
            }
        },
        std::runtime_error);

    Mesh untextured = fromTriangles(4, { { 0, 1, 2 }, { 2, 1, 3 } });
    untextured.texCoordTriangles.assign(2, { Mesh::kAbsent, Mesh::kAbsent, Mesh::kAbsent });
    // Copied before any check, because the permissive check further down fills in the texture
    // coordinates.
    Mesh strict = untextured;
    try {
        strict.checkIndices(false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid texcoord index");
    }
    // With true, absent texture coordinates are replaced by each position's x and y, so position 2
    // at (2, 4, 1) gets (2, 4). With false, the same mesh was refused.
    untextured.checkIndices(true);
    ASSERT_EQ(untextured.texCoords.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(untextured.texCoords[i],
            (Mesh::Vec2 { untextured.positions[i][0], untextured.positions[i][1] }));
    EXPECT_EQ(untextured.texCoordTriangles, untextured.positionTriangles);
}

TEST(SimpleTriMesh, NormalsTangentsAndDegenerateTriangles)
{
    Mesh mesh;
    mesh.positions
        = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 } };
    // A counter-clockwise triangle in the x-y plane and one on a line.
    mesh.positionTriangles = { { 0, 1, 2 }, { 3, 4, 5 } };
    mesh.computeSmoothNormals();
    EXPECT_EQ(mesh.faceNormals[0], (Mesh::Vec3 { 0, 0, 1 }));
    // A triangle without area gets a zero normal instead of a division by zero length. Vertex 4
    // belongs to that triangle alone and stays zero too.
    EXPECT_EQ(mesh.faceNormals[1], (Mesh::Vec3 { 0, 0, 0 }));
    EXPECT_EQ(mesh.normals[0], (Mesh::Vec3 { 0, 0, 1 }));
    EXPECT_EQ(mesh.normals[4], (Mesh::Vec3 { 0, 0, 0 }));
    EXPECT_EQ(mesh.normalTriangles, mesh.positionTriangles);

    // Equal texture coordinates: the tangent is perpendicular(normal).
    mesh.texCoords = { { 0.5f, 0.5f } };
    // Without any change in texture coordinates there is no direction to follow, so the tangent
    // falls back to a vector perpendicular to the face normal (0, 0, 1).
    mesh.texCoordTriangles = { { 0, 0, 0 }, { 0, 0, 0 } };
    EXPECT_EQ(mesh.computeFaceTangent(0), (Mesh::Vec3 { 0, 1, 0 }));
    EXPECT_EQ(perpendicular({ 1, 0, 0 }), (Mesh::Vec3 { 0, 0, 1 }));
    EXPECT_EQ(perpendicular({ 0, 0, 0 }), (Mesh::Vec3 { 1, 0, 0 }));

    // Texture u along x: the tangent follows it.
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    mesh.texCoordTriangles = { { 0, 1, 2 }, { 0, 1, 2 } };
    mesh.computeNormalsAndTangents();
    EXPECT_NEAR(mesh.tangents[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(mesh.tangents[0][2], 0.0f, 1e-6f);

    EXPECT_THROW(Mesh().computeFaceNormals(), std::runtime_error);
}

TEST(SimpleTriMesh, BoundingBoxCountsUsedPositionsOnly)
{
    Mesh mesh = fromTriangles(4, { { 0, 1, 2 } });
    // No triangle uses position 3, so moving it far out must not enlarge the box.
    mesh.positions[3] = { 100, 100, 100 };
    mesh.computeBoundingBox();
    EXPECT_EQ(mesh.boundingBox[1], (Mesh::Vec3 { 2, 4, 1 }));
    const Mesh empty;
    // An empty box is inverted, with the largest float as minimum and its negative as maximum, so
    // that the first point added replaces both.
    EXPECT_EQ(empty.boundingBox[0][0], 3.4028235e38f);
    EXPECT_EQ(empty.boundingBox[1][2], -3.4028235e38f);
}

} // namespace
} // namespace MIRAVEL::mview
