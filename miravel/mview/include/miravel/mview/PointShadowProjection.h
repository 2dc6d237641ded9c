#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/ShadowMap.h>

#include <array>
#include <cstdint>

namespace MIRAVEL::mview {

/// The six square views of a point light's cube map over a box. The depth
/// range reaches the farthest box wall; outside the box it starts at the
/// largest gap between the light and the box along an axis (no box point
/// is nearer along any face's axis), inside at a fiftieth of the far
/// distance. Face k
/// looks along GL's cube face k (+x, -x, +y, -y, +z, -z) with its up
/// vector, so that a cube lookup from the light towards a point reads the
/// depth seen in that direction.
struct PointShadowProjection {
    float nearPlane = 0;
    float farPlane = 0;
    /// projection * view of each face, row-major.
    std::array<ShadowMatrix, 6> faces {};
};
PointShadowProjection pointShadowProjection(
    const std::array<Vec3f, 2>& box, const Vec3f& lightPosition, std::uint64_t mapSize);

/// The place a point or quad light casts from: a point light's position,
/// the mean of an area (surfel or quad) light's corners; false for other
/// lights and for an area light without corners.
bool pointShadowCaster(const Light& light, Vec3f& position);

} // namespace MIRAVEL::mview
