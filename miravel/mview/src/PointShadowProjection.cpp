/*
 * Sets up the six square views of a cube shadow map around a light, and decides which lights have
 * a point to cast from. pointShadowCaster yields such a position. pointShadowProjection derives
 * one near and one far plane from a box and a light position, then turns a single camera along
 * each axis and stores projection times view per face.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/PointShadowProjection.h>

#include "Vector3Arithmetic.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {
namespace {

struct Face {
    Vec3f direction;
    Vec3f up;
};
// The order +x, -x, +y, -y, +z, -z and the up vectors follow the OpenGL cube map convention, so
// entry k fits face k of such a map.
constexpr std::array<Face, 6> kFaces { {
    { { 1, 0, 0 }, { 0, -1, 0 } },
    { { -1, 0, 0 }, { 0, -1, 0 } },
    { { 0, 1, 0 }, { 0, 0, 1 } },
    { { 0, -1, 0 }, { 0, 0, -1 } },
    { { 0, 0, 1 }, { 0, -1, 0 } },
    { { 0, 0, -1 }, { 0, -1, 0 } },
} };

using detail::cross;

} // namespace

PointShadowProjection pointShadowProjection(
    const std::array<Vec3f, 2>& box, const Vec3f& lightPosition, std::uint64_t mapSize)
{
    float far0 = 0;
    float nearOutside = 0;
    bool inside = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const float toMin = std::fabs(lightPosition[axis] - box[0][axis]);
        const float toMax = std::fabs(lightPosition[axis] - box[1][axis]);
        far0 = std::max({ far0, toMin, toMax });
        const bool within
            = box[0][axis] <= lightPosition[axis] && lightPosition[axis] <= box[1][axis];
        // Along an axis the light lies within, the box reaches up to it: the
        // distance to the nearer wall there would put box points in front
        // of the near plane.
        if (!within)
            nearOutside = std::max(nearOutside, std::min(toMin, toMax));
        inside = inside && within;
    }
    // Depth on a face runs along its axis, so the per-axis distances bound it. For a box from -1
    // to 1 and a light at (3, 0, 0), far0 is 4 and nearOutside is 2, giving planes at 1.98 and
    // 4.04. At the centre far0 is 1, giving 0.0198 and 1.01.
    const float near0 = inside ? far0 / 50.0f : nearOutside;

    PointShadowProjection projection;
    projection.nearPlane = near0 * 0.99f;
    projection.farPlane = far0 * 1.01f;
    PerspectiveCamera camera;
    camera.position = lightPosition;
    // Ninety degrees both ways, so the six frusta meet at their edges without gaps.
    camera.horizontalFov = camera.verticalFov = 1.5707964f;
    camera.setViewport(static_cast<int>(mapSize), static_cast<int>(mapSize));
    camera.nearDistance = projection.nearPlane;
    camera.farDistance = projection.farPlane;
    for (std::size_t k = 0; k < kFaces.size(); ++k) {
        camera.viewDirection = kFaces[k].direction;
        camera.upVector = kFaces[k].up;
        camera.rightVector = normalized3(cross(kFaces[k].direction, kFaces[k].up));
        projection.faces[k] = multiplyShadowMatrices(
            camera.getProjectionMatrix(false, 0), camera.getViewMatrix(false, 0));
    }
    return projection;
}

bool pointShadowCaster(const Light& light, Vec3f& position)
{
    if (light.getType() == 0) {
        position = light.position;
        return true;
    }
    // Types 2 and 3 cast from the mean of their corners. Without corners, as for the remaining
    // types, position is left unchanged.
    const bool areaLight = light.getType() == 2 || light.getType() == 3;
    if (!areaLight || light.corners.empty())
        return false;
    Vec3f mean {};
    for (const Vec3f& corner : light.corners)
        for (std::size_t axis = 0; axis < 3; ++axis)
            mean[axis] += corner[axis] / static_cast<float>(light.corners.size());
    position = mean;
    return true;
}

} // namespace MIRAVEL::mview
