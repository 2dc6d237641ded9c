/*
 * Checks ray intersection and texture-space lookup on single triangles whose hits can be worked
 * out by hand, first on one mesh object and then through a scene. `triangleAt` supplies the
 * geometry; the tests place it by scale, rotation, position or a scene transform and compare
 * distance, position and normal with the expected values in the outer frame. Misses count as much
 * as hits: where a test presets `hit.t` to -1, a miss must leave that value standing.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SurfacePoint.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace MIRAVEL::mview {
namespace {

using Vec3 = std::array<float, 3>;
using Mesh = SimpleTriMesh<float>;

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

/// The triangle (-1, -1, z), (1, -1, z), (0, 1, z) with texture coordinates
/// (0, 0), (1, 0), (0.5, 1), normals and tangents.
Mesh triangleAt(float z)
{
    Mesh mesh;
    // The corners run counter-clockwise seen from +z, which is why the tests expect the normal (0,
    // 0, 1) for the unrotated triangle.
    mesh.positions = { { -1, -1, z }, { 1, -1, z }, { 0, 1, z } };
    // Texture coordinates follow the position linearly, u = (x + 1) / 2 and v = (y + 1) / 2, so
    // expected lookup results can be computed directly.
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 0.5f, 1 } };
    mesh.positionTriangles = { { 0, 1, 2 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    // Comes after both index lists and all corners are set, as the normals and tangents are
    // derived from them.
    mesh.computeNormalsAndTangents();
    return mesh;
}

TEST(Picking, RaysHitInTheSceneFrame)
{
    struct Case {
        const char* what;
        Vec3 origin, direction;
        float tMax;
        bool hits;
        float t;
        Vec3 position;
    };
    const Vec3 p { 3, -2, 5 };
    // With scale 2 and position p the plane z = 1 lands at 5 + 2 * 1 = 7, so a ray starting at z =
    // 15 and going down meets it at t = 8. A limit of 7 therefore ends just before the plane. The
    // parallel ray runs inside the plane itself and must still count as a miss.
    const Case cases[] = {
        { "straight down", { 3, -2, 15 }, { 0, 0, -1 }, 1000, true, 8, { 3, -2, 7 } },
        { "tMax before the plane", { 3, -2, 15 }, { 0, 0, -1 }, 7, false, 0, {} },
        { "parallel", { 3, -2, 7 }, { 1, 0, 0 }, 1000, false, 0, {} },
        // the scaled triangle's corner at (-2, -2) relative to p
        { "inside the corner", { 1.01f, -3.99f, 15 }, { 0, 0, -1 }, 1000, true, 8,
            { 1.01f, -3.99f, 7 } },
        // 0.00005 and 0.0002 beyond the edge y = -1 in weights (scale 2)
        { "within the tolerance", { 3, -4.0001f, 15 }, { 0, 0, -1 }, 1000, true, 8,
            { 3, -4.0001f, 7 } },
        { "beyond the tolerance", { 3, -4.0008f, 15 }, { 0, 0, -1 }, 1000, false, 0, {} },
    };
    TriangleMeshObject object(triangleAt(1));
    object.setScale(2.0f);
    object.setPosition(p);
    for (const Case& c : cases) {
        SurfacePoint hit;
        // No accepted hit can have a negative distance here, since tMin is 0, so -1 still standing
        // after a miss shows that the output was not written.
        hit.t = -1;
        const bool result = object.intersect({ c.origin, c.direction }, hit, 0.0f, c.tMax);
        EXPECT_EQ(result, c.hits) << c.what;
        if (!c.hits) {
            EXPECT_EQ(hit.t, -1) << c.what;
            continue;
        }
        EXPECT_NEAR(hit.t, c.t, 1e-4f) << c.what;
        expectNear(hit.position, c.position, c.what);
        expectNear(hit.normal, { 0, 0, 1 }, c.what);
    }
}

TEST(Picking, RotationAppliesToTheRayAndTheResult)
{
    // a quarter turn about x: object z becomes scene -y
    TriangleMeshObject object(triangleAt(1));
    // The nine numbers are read row by row: (x, y, z) becomes (x, -z, y). The triangle at z = 1
    // thus lies in the plane y = -1, nine units from the ray's origin at y = -10.
    object.setRotation({ 1, 0, 0, 0, 0, -1, 0, 1, 0 });
    SurfacePoint hit;
    ASSERT_TRUE(object.intersect({ { 0, -10, 0 }, { 0, 1, 0 } }, hit, 0.0f, 100.0f));
    EXPECT_NEAR(hit.t, 9.0f, 1e-5f);
    expectNear(hit.position, { 0, -1, 0 }, "position");
    expectNear(hit.normal, { 0, -1, 0 }, "normal");
}

TEST(Picking, TheNearestOfTwoTrianglesWinsAndZeroNormalsAreNeverHit)
{
    // The nearer triangle is appended second, so stopping at the first hit in list order would
    // give t = 9 instead of 10 - 2 = 8.
    Mesh near = triangleAt(2);
    Mesh both = triangleAt(1);
    both.positions.insert(both.positions.end(), near.positions.begin(), near.positions.end());
    // The appended corners start at index 3, while the texture coordinates of the first triangle
    // are shared.
    both.positionTriangles.push_back({ 3, 4, 5 });
    both.texCoordTriangles.push_back({ 0, 1, 2 });
    // Has to run again after the append, because the second triangle has no normal or tangent
    // until then.
    both.computeNormalsAndTangents();
    TriangleMeshObject object(both);
    SurfacePoint hit;
    ASSERT_TRUE(object.intersect({ { 0, 0, 10 }, { 0, 0, -1 } }, hit, 0.0f, 100.0f));
    EXPECT_NEAR(hit.t, 8.0f, 1e-5f);

    Mesh flat = triangleAt(1);
    // Zeroed after `triangleAt` computed it, so the shape is still a proper triangle and only the
    // normal can cause the miss.
    flat.faceNormals[0] = { 0, 0, 0 };
    TriangleMeshObject degenerate;
    degenerate.setMesh(flat);
    EXPECT_FALSE(degenerate.intersect({ { 0, 0, 10 }, { 0, 0, -1 } }, hit, 0.0f, 100.0f));
    EXPECT_FALSE(TriangleMeshObject().intersect({ { 0, 0, 10 }, { 0, 0, -1 } }, hit, 0, 100));

    // A collapsed triangle (two corners on one point, as at a sphere's
    // pole) that still carries a normal covers no area: its weights cannot
    // be solved, and a ray anywhere on its plane must not hit it.
    Mesh pole = triangleAt(1);
    pole.positions[1] = pole.positions[0];
    pole.faceNormals[0] = { 0, 0, 1 };
    TriangleMeshObject collapsed;
    collapsed.setMesh(pole);
    EXPECT_FALSE(collapsed.intersect({ { 5, 5, 10 }, { 0, 0, -1 } }, hit, 0.0f, 100.0f));
}

TEST(Picking, TheScenePicksTheNearestVisibleObject)
{
    // Listed far first: the nearest hit wins whatever the order.
    const Vec3 p { 3, -2, 5 };
    // Along the ray from z = 15, scale 2 and offset 5 put the far triangle at z = -1 (t = 16), the
    // placed one at z = 7 (t = 8) and the hidden one at z = 13 (t = 2). The hidden one would win
    // if visibility were ignored.
    const auto far = std::make_shared<TriangleMeshObject>(triangleAt(-3));
    far->setName(L"far");
    const auto placed = std::make_shared<TriangleMeshObject>(triangleAt(1));
    placed->setName(L"placed");
    const auto hidden = std::make_shared<TriangleMeshObject>(triangleAt(4));
    hidden->setName(L"hidden");
    hidden->visible = false;
    Scene scene;
    for (const auto& object : { far, placed, hidden }) {
        object->setScale(2.0f);
        object->setPosition(p);
        scene.addObject(object);
    }

    struct Case {
        const char* what;
        float tMin, tMax;
        const wchar_t* picked;
        float t;
    };
    const CameraRay down { { p[0], p[1], p[2] + 10 }, { 0, 0, -1 } };
    const Case cases[] = {
        { "all in reach", 0, 1000, L"placed", 8 },
        { "the nearest beyond tMax", 0, 7, nullptr, 0 },
        { "the nearest before tMin", 9, 1000, L"far", 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePoint hit;
        hit.t = -1;
        // Starting at tMin = 9 passes over the placed triangle at 8, so the one behind it at 16 is
        // picked; tMin does not end the search at the first object.
        const std::shared_ptr<SceneObject> picked = scene.pickObject(down, hit, c.tMin, c.tMax);
        if (!c.picked) {
            EXPECT_EQ(picked, nullptr);
            EXPECT_EQ(hit.t, -1);
            continue;
        }
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->getName(), c.picked);
        EXPECT_NEAR(hit.t, c.t, 1e-4f);
        expectNear(hit.position, { p[0], p[1], p[2] + 10 - c.t }, "position");
        expectNear(hit.normal, { 0, 0, 1 }, "normal");
    }

    // The scene shares the object, so the changed flag takes effect without adding it again.
    hidden->visible = true;
    SurfacePoint hit;
    EXPECT_EQ(scene.pickObject(down, hit, 0, 1000), hidden);
    EXPECT_NEAR(hit.t, 2.0f, 1e-4f);
    EXPECT_EQ(Scene().pickObject(down, hit, 0, 1000), nullptr);
}

TEST(Picking, TheSceneTransformPlacesTheObjectsAndTheHit)
{
    // The scene turned a quarter about x (its z axis becomes -y) and moved:
    // the triangle at z = 1 in the scene frame faces -y in the world.
    Scene scene;
    const auto triangle = std::make_shared<TriangleMeshObject>(triangleAt(1));
    scene.addObject(triangle);
    scene.setSceneRotation({ 1, 0, 0, 0, 0, -1, 0, 1, 0 });
    // A point (x, y, 1) of the triangle goes to (x, -1, y) by the rotation and then to (10 + x,
    // 19, 30 + y) by the offset. The ray from y = 0 therefore travels 19 units, and the bounds are
    // flat in y.
    scene.setSceneOffset({ 10, 20, 30 });

    SurfacePoint hit;
    const CameraRay towardsPlusY { { 10, 0, 30 }, { 0, 1, 0 } };
    ASSERT_EQ(scene.pickObject(towardsPlusY, hit, 0, 1000), triangle);
    EXPECT_NEAR(hit.t, 19.0f, 1e-4f);
    expectNear(hit.position, { 10, 19, 30 }, "position");
    expectNear(hit.normal, { 0, -1, 0 }, "normal");
    // The untransformed place of the triangle holds nothing any more.
    const CameraRay down { { 0, 0, 10 }, { 0, 0, -1 } };
    EXPECT_EQ(scene.pickObject(down, hit, 0, 1000), nullptr);

    const auto [low, high] = scene.getBoundingBox();
    expectNear(low, { 9, 19, 29 }, "bounds minimum");
    expectNear(high, { 11, 19, 31 }, "bounds maximum");
}

TEST(Picking, TextureSpaceLookupFindsTheSurfacePoint)
{
    TriangleMeshObject object(triangleAt(1));
    object.setScale(5.0f); // the lookup stays in the object frame
    struct Case {
        std::array<float, 2> uv;
        bool found;
        Vec3 position;
    };
    // At (0.5, 0.5) the corner weights are 0.25, 0.25 and 0.5, which gives (0, 0, 1). A v of
    // -0.00003 lies just outside the edge but within the tolerance, and the position is
    // extrapolated to y = -1 - 2 * 0.00003 rather than clamped. At -0.01 the point is rejected.
    const Case cases[] = {
        { { 0.5f, 0.5f }, true, { 0, 0, 1 } },
        { { 1, 0 }, true, { 1, -1, 1 } },
        { { 0.5f, 1 }, true, { 0, 1, 1 } },
        { { 0.5f, -0.00003f }, true, { 0, -1.00006f, 1 } },
        { { 0.5f, -0.01f }, false, {} },
        { { 2, 2 }, false, {} },
    };
    for (const Case& c : cases) {
        SurfacePoint point;
        point.texCoord = { c.uv[0], c.uv[1], 0 };
        EXPECT_EQ(object.findSurfacePoint(point, false), c.found) << c.uv[0] << "," << c.uv[1];
        if (!c.found)
            continue;
        expectNear(point.position, c.position, "position");
        expectNear(point.normal, { 0, 0, 1 }, "normal");
        EXPECT_NEAR(std::hypot(point.tangent[0], point.tangent[1], point.tangent[2]), 1.0f, 1e-5f);
    }
    SurfacePoint point;
    EXPECT_FALSE(TriangleMeshObject().findSurfacePoint(point, false));
}

} // namespace
} // namespace MIRAVEL::mview
