#pragma once

#include <miravel/mview/Light.h>
#include <miravel/mview/ShadowMap.h>

#include <array>

namespace MIRAVEL::mview {

/// The orthographic view of a directional light over a box: `mvp` takes a
/// world position into the light's clip space, `lightMatrix` (bias * mvp)
/// into map coordinates and depth in [0, 1]. The eye stands at the box
/// centre plus the direction (towards the light) times the box diagonal;
/// the projection encloses the eight corners with a margin of 0.1.
struct DirectionalShadowProjection {
    ShadowMatrix mvp;
    ShadowMatrix lightMatrix;
};
DirectionalShadowProjection directionalShadowProjection(
    const std::array<Vec3f, 2>& box, const Vec3f& direction);

} // namespace MIRAVEL::mview
