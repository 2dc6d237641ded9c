#include <miravel/mview/Light.h>
#include <miravel/mview/PointShadowProjection.h>
#include <miravel/mview/SpotShadowProjection.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace MIRAVEL::mview {
namespace {

std::array<float, 4> transform4(const ShadowMatrix& m, const Vec3f& p)
{
    std::array<float, 4> out {};
    for (std::size_t r = 0; r < 4; ++r)
        out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
    return out;
}

TEST(PointShadowProjection, DepthRangeReachesFromTheNearestToTheFarthestWall)
{
    const std::array<Vec3f, 2> unitBox { Vec3f { -1, -1, -1 }, Vec3f { 1, 1, 1 } };
    const std::array<Vec3f, 2> floorAndBox { Vec3f { -4, -4, 0 }, Vec3f { 4, 4, 2 } };
    const struct {
        const char* title;
        std::array<Vec3f, 2> box;
        Vec3f light;
        float near0, far0;
    } cases[] = {
        // Inside: a fiftieth of the far distance, however near a wall is.
        { "inside, near a wall", unitBox, { 0.9f, 0, 0 }, 1.9f / 50, 1.9f },
        { "inside, at the centre", unitBox, { 0, 0, 0 }, 1.0f / 50, 1.0f },
        // Outside on one axis: the box begins 3 below the light. Taking the
        // wall distances of the other axes too (4) would put the top of the
        // box in front of the near plane.
        { "above a wide box", floorAndBox, { 0, 0, 5 }, 3, 5 },
        // Outside on every axis: no box point is nearer along any face axis
        // than the largest per-axis gap.
        { "outside on every axis", unitBox, { 3, 4, 5 }, 4, 6 },
    };
    for (const auto& test : cases) {
        const PointShadowProjection projection = pointShadowProjection(test.box, test.light, 64);
        EXPECT_FLOAT_EQ(projection.nearPlane, test.near0 * 0.99f) << test.title;
        EXPECT_FLOAT_EQ(projection.farPlane, test.far0 * 1.01f) << test.title;
    }
}

/// GL's cube face selection (OpenGL 4.5, table 8.19): the face of the major
/// axis and the face coordinates (sc / |ma|, tc / |ma|) in [-1, 1].
struct FaceLookup {
    int face;
    float s, t;
};
FaceLookup glCubeLookup(const Vec3f& r)
{
    const float ax = std::fabs(r[0]), ay = std::fabs(r[1]), az = std::fabs(r[2]);
    if (ax >= ay && ax >= az)
        return r[0] > 0 ? FaceLookup { 0, -r[2] / ax, -r[1] / ax }
                        : FaceLookup { 1, r[2] / ax, -r[1] / ax };
    if (ay >= az)
        return r[1] > 0 ? FaceLookup { 2, r[0] / ay, r[2] / ay }
                        : FaceLookup { 3, r[0] / ay, -r[2] / ay };
    return r[2] > 0 ? FaceLookup { 4, r[0] / az, -r[1] / az }
                    : FaceLookup { 5, -r[0] / az, -r[1] / az };
}

// A face rendered with another orientation than GL reads it would shadow
// the wrong side of the light or a mirrored spot.
TEST(PointShadowProjection, EachFaceShowsWhatAGLCubeLookupFromTheLightReadsThere)
{
    const Vec3f light { 0.5f, -0.25f, 0.75f };
    const std::array<Vec3f, 2> box { Vec3f { -2, -2, -2 }, Vec3f { 2, 2, 2 } };
    const PointShadowProjection projection = pointShadowProjection(box, light, 256);
    std::mt19937 random(54);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n = 0; n < 200; ++n) {
        const Vec3f r { uniform(random), uniform(random), uniform(random) };
        const FaceLookup lookup = glCubeLookup(r);
        const Vec3f p { light[0] + r[0], light[1] + r[1], light[2] + r[2] };
        const auto clip = transform4(projection.faces[std::size_t(lookup.face)], p);
        EXPECT_NEAR(clip[0] / clip[3], lookup.s, 1e-4f) << "direction " << n;
        EXPECT_NEAR(clip[1] / clip[3], lookup.t, 1e-4f) << "direction " << n;
        // The depth the lookup compares against: the distance along the
        // major axis.
        const float zl = std::max({ std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2]) });
        EXPECT_NEAR(clip[3], zl, 1e-5f) << "direction " << n;
    }
}

TEST(PointShadowProjection, PointLightsCastFromTheirPositionAreaLightsFromTheirCornersMean)
{
    PointLight point;
    point.position = { 1, 2, 3 };
    Light quad;
    quad.kind = 3;
    quad.corners = { { 0, 0, 1 }, { 2, 0, 1 }, { 2, 4, 1 }, { 0, 4, 1 } };
    Light bareQuad;
    bareQuad.kind = 3;
    DirectionalLight directional;
    Light spot;
    spot.kind = 1;
    const struct {
        const char* title;
        const Light* light;
        bool casts;
        Vec3f position;
    } cases[] = {
        { "point", &point, true, { 1, 2, 3 } },
        { "quad", &quad, true, { 1, 2, 1 } },
        { "quad without corners", &bareQuad, false, {} },
        { "directional", &directional, false, {} },
        { "spot", &spot, false, {} },
    };
    for (const auto& test : cases) {
        Vec3f position { -9, -9, -9 };
        EXPECT_EQ(pointShadowCaster(*test.light, position), test.casts) << test.title;
        if (test.casts) {
            EXPECT_EQ(position, test.position) << test.title;
        }
    }
}

TEST(SpotShadowProjection, ConeOrBoxDecidesDirectionFieldOfViewAndDepthRange)
{
    const std::array<Vec3f, 2> big { Vec3f { -2, -2, -2 }, Vec3f { 2, 2, 2 } };
    const std::array<Vec3f, 2> small { Vec3f { -0.1f, -0.1f, -0.1f }, Vec3f { 0.1f, 0.1f, 0.1f } };
    const Vec3f aside = normalized3({ 0.3f, 0, -1 });
    // The angle the small box subtends from (0, 0, 10): its nearest corners.
    const float boxHalfAngle = std::atan(0.1f * std::sqrt(2.0f) / 9.9f);
    const struct {
        const char* title;
        std::array<Vec3f, 2> box;
        Vec3f position, direction;
        float falloff;
        Vec3f expectedDirection;
        float fieldOfView, near0, far0;
    } cases[] = {
        { "inside keeps its cone", big, { 0, 0, 0 }, { 0, 0, -1 }, 1.0f, { 0, 0, -1 }, 1.05f,
            2.0f / 50, 2.0f },
        { "wide cone far from a small box turns to it", small, { 0, 0, 10 }, aside, 2.0f,
            { 0, 0, -1 }, 2 * boxHalfAngle * 1.05f, 9.9f, 10.1f },
        { "narrow cone keeps its own direction", small, { 0, 0, 10 }, aside, 0.01f, aside, 0.0105f,
            0, 0 },
        // Half the box lies behind the light: a near plane at or behind the
        // light would divide by zero, so it is taken as inside.
        { "box partly behind the light", big, { 3, 0, 0 }, { 0, 0, -1 }, 0.5f, { 0, 0, -1 }, 0.525f,
            2.0f / 50, 2.0f },
    };
    for (const auto& test : cases) {
        const SpotShadowProjection projection
            = spotShadowProjection(test.box, test.position, test.direction, test.falloff, 128);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(projection.direction[k], test.expectedDirection[k], 1e-6f) << test.title;
        // acos near 1 in floats: a few 1e-6 radians.
        EXPECT_NEAR(projection.fieldOfView, test.fieldOfView, 2e-5f) << test.title;
        if (test.far0 > 0) {
            EXPECT_NEAR(projection.nearPlane, test.near0 * 0.98f, 1e-5f) << test.title;
            EXPECT_NEAR(projection.farPlane, test.far0 * 1.02f, 1e-5f) << test.title;
        }
        EXPECT_GT(projection.nearPlane, 0) << test.title;
        EXPECT_NEAR(projection.nearWidth,
            2 * projection.nearPlane * std::tan(projection.fieldOfView / 2), 1e-6f)
            << test.title;
        // A point straight ahead lands mid-map inside the depth range.
        const float ahead = (projection.nearPlane + projection.farPlane) / 2;
        const auto q = transform4(projection.lightMatrix,
            { test.position[0] + ahead * projection.direction[0],
                test.position[1] + ahead * projection.direction[1],
                test.position[2] + ahead * projection.direction[2] });
        EXPECT_NEAR(q[0] / q[3], 0.5f, 1e-5f) << test.title;
        EXPECT_NEAR(q[1] / q[3], 0.5f, 1e-5f) << test.title;
        EXPECT_GT(q[2] / q[3], 0) << test.title;
        EXPECT_LT(q[2] / q[3], 1) << test.title;
    }
}

} // namespace
} // namespace MIRAVEL::mview
