#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/ShadowMap.h>

#include <array>
#include <cstdint>

namespace MIRAVEL::mview {

/// The perspective view of a spot light over a box: along the light's
/// direction with 1.05 times its falloff cone, or, for a light outside the
/// box whose cone is wider than the box seen from the light, towards the
/// box centre with 1.05 times the box's angle. The depth range spans the
/// box corners with a margin; inside the box (or with a corner behind the
/// light) it starts at a fiftieth of the far distance.
struct SpotShadowProjection {
    Vec3f direction {};
    /// Full field of view in both directions, radians.
    float fieldOfView = 0;
    float nearPlane = 0;
    float farPlane = 0;
    /// Width of the near plane, 2 near tan(fov / 2).
    float nearWidth = 0;
    /// projection * view.
    ShadowMatrix mvp {};
    /// kShadowBias * mvp.
    ShadowMatrix lightMatrix {};
};
SpotShadowProjection spotShadowProjection(const std::array<Vec3f, 2>& box, const Vec3f& position,
    const Vec3f& direction, float falloffAngle, std::uint64_t mapSize);

} // namespace MIRAVEL::mview
