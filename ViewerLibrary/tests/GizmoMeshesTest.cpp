// The gizmo meshes: their sizes, the profiles the arrow and the cone are
// turned from, the torus radii, the seam and a consistent winding.
#include <ViewerLibrary/View/Basics/GizmoMeshes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Libraries::ViewerLibrary::View::Basics;

namespace {

using Vec3 = GizmoMesh::Vec3;

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}

// Right-handed: x cross y gives z. Swapping the arguments flips the sign, and with it the result
// of windingCounts.
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Distance from the z axis, about which the meshes are turned; the height p[2] plays no part.
float radiusOf(const Vec3& p)
{
    return std::hypot(p[0], p[1]);
}

/// Counts the non-degenerate triangles whose face normal agrees with, and
/// those whose face normal opposes, the mean of their vertex normals.
std::pair<int, int> windingCounts(const GizmoMesh& mesh)
{
    int agree = 0;
    int oppose = 0;
    for (const auto& t : mesh.positionTriangles) {
        // Both edges start at the triangle's first vertex, so the direction follows the index
        // order and the length is twice the area.
        const Vec3 face = cross(minus(mesh.positions[t[1]], mesh.positions[t[0]]),
            minus(mesh.positions[t[2]], mesh.positions[t[0]]));
        // Compares the squared length, so normals shorter than 1e-6 are skipped. Triangles that
        // collapse where a profile meets the axis have no usable direction.
        if (dot(face, face) < 1e-12f)
            continue;
        // The sum serves as the mean, because only the sign of the dot product counts. A dot
        // product of exactly 0 is counted as opposing.
        Vec3 normal {};
        for (const auto index : t)
            for (std::size_t axis = 0; axis < 3; ++axis)
                normal[axis] += mesh.normals[index][axis];
        (dot(face, normal) > 0.0f ? agree : oppose)++;
    }
    return { agree, oppose };
}

} // namespace

TEST(GizmoMeshes, SizesOfTheThreeHandles)
{
    struct Case {
        const char* name;
        GizmoMesh mesh;
        std::size_t vertices;
        std::size_t triangles;
    };
    // A grid of n bands by s slices has (n + 1) * (s + 1) vertices, since the seam is repeated,
    // and 2 * n * s triangles. The arrow has 4 bands and 16 slices: 5 * 17 = 85 and 2 * 4 * 16 =
    // 128. The torus gives 13 * 49 = 637 and 2 * 12 * 48 = 1152.
    const Case cases[] = {
        { "arrow", makeArrowMesh(100.0f, 1.0f), 85, 128 },
        { "cone", makeConeMesh(), 51, 64 },
        { "torus", makeTorusMesh(0.016f, 0.992f, 12, 48, false), 637, 1152 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh.positions.size(), c.vertices);
        EXPECT_EQ(c.mesh.normals.size(), c.vertices);
        EXPECT_EQ(c.mesh.tangents.size(), c.vertices);
        EXPECT_EQ(c.mesh.texCoords.size(), c.vertices);
        EXPECT_EQ(c.mesh.positionTriangles.size(), c.triangles);
        // The three index lists must be equal, so that one index selects position, normal and
        // texture coordinate alike.
        EXPECT_EQ(c.mesh.normalTriangles, c.mesh.positionTriangles);
        EXPECT_EQ(c.mesh.texCoordTriangles, c.mesh.positionTriangles);
        for (const auto& t : c.mesh.positionTriangles)
            for (const auto index : t)
                ASSERT_LT(index, c.vertices);
    }
}

TEST(GizmoMeshes, ArrowProfileHasItsShaftAndHead)
{
    // L = 100, b = 1: e = 0.125, head factor 3.375, shaft to 87.5.
    const GizmoMesh arrow = makeArrowMesh(100.0f, 1.0f);
    // Becomes the greatest height among the vertices at the shaft radius 1; those of the head's
    // rim and the tip lie at other radii and don't count.
    float shaftTop = 0.0f;
    float headRadius = 0.0f;
    for (const Vec3& p : arrow.positions) {
        const float r = radiusOf(p);
        if (std::abs(r - 1.0f) < 1e-5f)
            shaftTop = std::max(shaftTop, p[2]);
        headRadius = std::max(headRadius, r);
    }
    EXPECT_FLOAT_EQ(shaftTop, 87.5f);
    EXPECT_NEAR(headRadius, 3.375f, 1e-5f);
    // boundingBox[0] holds the minimum and boundingBox[1] the maximum, each indexed by axis.
    EXPECT_FLOAT_EQ(arrow.boundingBox[1][2], 100.0f);
    EXPECT_FLOAT_EQ(arrow.boundingBox[0][2], 0.0f);
    EXPECT_NEAR(arrow.boundingBox[1][0], 3.375f, 1e-5f);
}

TEST(GizmoMeshes, ConeProfile)
{
    const GizmoMesh cone = makeConeMesh();
    EXPECT_FLOAT_EQ(cone.boundingBox[1][2], 6.0f);
    EXPECT_NEAR(cone.boundingBox[1][0], 2.52f, 1e-5f);
    // With 16 slices a quarter turn is 4 slices, so one slice lies on the -y axis and the box
    // reaches the full radius there.
    EXPECT_NEAR(cone.boundingBox[0][1], -2.52f, 1e-3f);
}

TEST(GizmoMeshes, SlicesTurnClockwiseAndRepeatTheSeam)
{
    const GizmoMesh cone = makeConeMesh();
    // Vertices per profile point: 16 slices and the repeated first one. Index w is therefore slice
    // 0 of profile point 1, and w + 16 its seam copy.
    const std::size_t w = 17;
    // Profile point 1 (radius 2.52): slice 0 on +x, slice 1 below the x axis.
    const Vec3& first = cone.positions[w];
    const Vec3& second = cone.positions[w + 1];
    EXPECT_NEAR(first[0], 2.52f, 1e-6f);
    EXPECT_LT(second[1], 0.0f);
    // The seam copy has exactly the same position but another texture coordinate, so the texture
    // can run to its end instead of jumping back within the last slice.
    EXPECT_EQ(cone.positions[w + 16], first);
    EXPECT_NE(cone.texCoords[w + 16], cone.texCoords[w]);
    // Normals point straight out of the axis; tangents run along the slices.
    EXPECT_EQ(cone.normals[w + 1][2], 0.0f);
    EXPECT_NEAR(dot(cone.normals[w + 1], cone.tangents[w + 1]), 0.0f, 1e-6f);
}

TEST(GizmoMeshes, TorusLiesBetweenItsRadii)
{
    const GizmoMesh torus = makeTorusMesh(0.016f, 0.992f, 12, 48, false);
    for (const Vec3& p : torus.positions) {
        const float r = radiusOf(p);
        // The tube radius 0.016 around the ring radius 0.992 allows distances from 0.976 to 1.008.
        ASSERT_GE(r, 0.992f - 0.016f - 1e-5f);
        ASSERT_LE(r, 0.992f + 0.016f + 1e-5f);
        ASSERT_LE(std::abs(p[2]), 0.016f + 1e-6f);
    }
    for (const Vec3& n : torus.normals)
        ASSERT_NEAR(dot(n, n), 1.0f, 1e-5f);
}

TEST(GizmoMeshes, OneWindingThroughoutAndTheFlagReversesIt)
{
    struct Case {
        const char* name;
        GizmoMesh normal;
        GizmoMesh reversed;
    };
    const Case cases[] = {
        // A cylinder: the side's normals are exact (a cone's ignore its slope).
        { "cylinder", makeSurfaceOfRevolution({ 1, 1 }, { 0, 2 }, 16, false),
            makeSurfaceOfRevolution({ 1, 1 }, { 0, 2 }, 16, true) },
        { "torus", makeTorusMesh(0.016f, 0.992f, 12, 48, false),
            makeTorusMesh(0.016f, 0.992f, 12, 48, true) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [agree, oppose] = windingCounts(c.normal);
        const auto [agreeReversed, opposeReversed] = windingCounts(c.reversed);
        // All of one kind, and the other kind with the flag.
        EXPECT_TRUE(agree == 0 || oppose == 0) << agree << " / " << oppose;
        // The flag has to turn the triangles but not the normals; if it turned both, the signs and
        // thus the counts would stay as they were.
        EXPECT_EQ(agree, opposeReversed);
        EXPECT_EQ(oppose, agreeReversed);
    }
}

TEST(GizmoMeshes, DegenerateTorusCountsAreClampedToOne)
{
    // With 0 and -3 both taken as 1, the grid is one band by one slice: 2 * 2 vertices and 2
    // triangles.
    const GizmoMesh torus = makeTorusMesh(0.1f, 1.0f, 0, -3, false);
    EXPECT_EQ(torus.positions.size(), 4u);
    EXPECT_EQ(torus.positionTriangles.size(), 2u);
}
