/*
 * Fits a perspective shadow projection for a spot light around a bounding box. The cone's own
 * direction and angle are the starting point; a light outside the box may get a narrower view
 * aimed at the box centre. The view matrix is built next, since the corner depths measured with it
 * give the near and far planes, and the projection matrix comes last because it needs those
 * planes.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/SpotShadowProjection.h>

#include "Vector3Arithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MIRAVEL::mview {
namespace {

using detail::cross;
using detail::dot;

// Bits 0, 1 and 2 of index choose the low or high side in x, y and z: index 5 is high x, low y,
// high z.
Vec3f corner(const std::array<Vec3f, 2>& box, int index)
{
    return { box[index & 1 ? 1 : 0][0], box[index & 2 ? 1 : 0][1], box[index & 4 ? 1 : 0][2] };
}

// Both results are perpendicular to d. Choosing by the larger of x and y keeps the vector from
// being zero: d = (0, 0, -1) takes the second form and gives (0, -1, 0).
Vec3f upFor(const Vec3f& d)
{
    if (std::fabs(d[0]) > std::fabs(d[1]))
        return normalized3({ -d[2], 0, d[0] });
    return normalized3({ 0, d[2], -d[1] });
}

} // namespace

SpotShadowProjection spotShadowProjection(const std::array<Vec3f, 2>& box, const Vec3f& position,
    const Vec3f& direction, float falloffAngle, std::uint64_t mapSize)
{
    bool inside = true;
    for (std::size_t axis = 0; axis < 3; ++axis)
        inside = inside && box[0][axis] <= position[axis] && position[axis] <= box[1][axis];

    SpotShadowProjection projection;
    projection.direction = normalized3(direction);
    projection.fieldOfView = falloffAngle * 1.05f;
    if (!inside) {
        const Vec3f toCentre = normalized3({ (box[0][0] + box[1][0]) / 2 - position[0],
            (box[0][1] + box[1][1]) / 2 - position[1], (box[0][2] + box[1][2]) / 2 - position[2] });
        // The smallest cosine belongs to the corner farthest off the axis.
        float smallest = 1.0f;
        for (int c = 0; c < 8; ++c) {
            const Vec3f p = corner(box, c);
            smallest = std::min(smallest,
                dot(normalized3({ p[0] - position[0], p[1] - position[1], p[2] - position[2] }),
                    toCentre));
        }
        const float halfAngle = std::acos(std::clamp(smallest, -1.0f, 1.0f));
        // Narrowing spends the map's texels on the box. With a half angle of 0.2 and a falloff
        // angle of 1.0, the field of view becomes 0.42 instead of 1.05.
        if (falloffAngle > 2 * halfAngle) {
            projection.direction = toCentre;
            projection.fieldOfView = 2 * halfAngle * 1.05f;
        }
    }

    PerspectiveCamera camera;
    camera.position = position;
    camera.viewDirection = projection.direction;
    camera.upVector = upFor(projection.direction);
    camera.rightVector = normalized3(cross(projection.direction, camera.upVector));
    camera.horizontalFov = camera.verticalFov = projection.fieldOfView;
    camera.setViewport(static_cast<int>(mapSize), static_cast<int>(mapSize));
    const CameraMatrix view = camera.getViewMatrix(false, 0);

    float near0 = std::numeric_limits<float>::infinity();
    float far0 = 0;
    for (int c = 0; c < 8; ++c) {
        const Vec3f p = corner(box, c);
        // The camera looks along its negative z axis, so the sign is turned to make depths in
        // front positive.
        const float depth = -(view[8] * p[0] + view[9] * p[1] + view[10] * p[2] + view[11]);
        near0 = std::min(near0, depth);
        far0 = std::max(far0, depth);
    }
    // A corner behind the light would put the near plane at or behind it.
    if (inside || near0 == far0 || near0 <= 0)
        near0 = far0 / 50;
    // Small margins keep corners off the planes: depths 10 and 100 give planes at 9.8 and 102.
    projection.farPlane = far0 * 1.02f;
    projection.nearPlane = near0 * 0.98f;
    projection.nearWidth = std::tan(projection.fieldOfView * 0.5f) * (2 * projection.nearPlane);
    camera.nearDistance = projection.nearPlane;
    camera.farDistance = projection.farPlane;
    projection.mvp = multiplyShadowMatrices(camera.getProjectionMatrix(false, 0), view);
    projection.lightMatrix = multiplyShadowMatrices(kShadowBias, projection.mvp);
    return projection;
}

} // namespace MIRAVEL::mview
