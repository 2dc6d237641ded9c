/*
 * Checks the generated sphere mesh in both windings: its counts, vertex order, normals and the
 * side its triangles face. The sphere is centred on the origin, which lets the facing test use
 * positions as outward directions. Facing is judged only on a band at the equator, where the
 * triangles have a clear area.
 */
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/SphereMesh.h>

#include <gtest/gtest.h>

#include <cmath>

namespace MIRAVEL::mview {
namespace {

using Vec3 = SimpleTriMesh<float>::Vec3;

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}

/// Positive when the triangle's counter-clockwise normal points away from
/// the sphere's centre.
float outwardness(const SimpleTriMesh<float>& mesh, const SimpleTriMesh<float>::Triangle& t)
{
    const Vec3& p0 = mesh.positions[t[0]];
    const Vec3 e1 = minus(mesh.positions[t[1]], p0);
    const Vec3 e2 = minus(mesh.positions[t[2]], p0);
    const Vec3 n { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
        e1[0] * e2[1] - e1[1] * e2[0] };
    Vec3 centroid {};
    for (int k = 0; k < 3; ++k)
        centroid[std::size_t(k)] = (p0[std::size_t(k)] + mesh.positions[t[1]][std::size_t(k)]
                                       + mesh.positions[t[2]][std::size_t(k)])
            / 3;
    // Normal times centroid. Neither has unit length, so only the sign means anything.
    return n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2];
}

TEST(SphereMesh, TwentyByTwentyFromThePoleWithTheWindingAsAsked)
{
    for (bool inward : { false, true }) {
        SimpleTriMesh<float> mesh;
        makeSphereMesh(mesh, 5000.0f, 20, 20, inward);
        // 20 by 20 cells need 21 * 21 = 441 vertices, as the closing column and both poles are
        // stored in full, and 20 * 20 * 2 = 800 triangles.
        ASSERT_EQ(mesh.positions.size(), 441u);
        ASSERT_EQ(mesh.positionTriangles.size(), 800u);
        EXPECT_EQ(mesh.normalTriangles, mesh.positionTriangles);
        EXPECT_EQ(mesh.texCoordTriangles, mesh.positionTriangles);
        EXPECT_NEAR(mesh.positions[0][0], 0.0f, 1e-3f);
        EXPECT_NEAR(mesh.positions[0][1], 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(mesh.positions[0][2], 5000.0f);
        EXPECT_FLOAT_EQ(mesh.positions[440][2], -5000.0f);
        // Vertex 21 + 5: a quarter turn down the first ring, at -y.
        const Vec3& quarter = mesh.positions[26];
        EXPECT_LT(quarter[1], 0.0f);
        EXPECT_NEAR(quarter[0], 0.0f, 1e-2f);
        for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
            const Vec3& n = mesh.normals[k];
            ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << k;
            // The normal's z follows the position's z in both passes, so asking for inward changes
            // the winding and not this component.
            ASSERT_NEAR(mesh.positions[k][2], 5000.0f * n[2], 1e-2f) << k;
        }
        // Triangles of the equator band, away from the degenerate poles.
        int facingWrongWay = 0;
        // One band has 20 * 2 = 40 triangles, so 400 to 439 form band 10, the first one below the
        // equator.
        for (std::size_t t = 400; t < 440; ++t)
            if ((outwardness(mesh, mesh.positionTriangles[t]) > 0) == inward)
                ++facingWrongWay;
        EXPECT_EQ(facingWrongWay, 0) << (inward ? "inward" : "outward");
    }
}

} // namespace
} // namespace MIRAVEL::mview
