#pragma once

#include <array>

namespace MIRAVEL::mview {

/// What the ray test and the texture-space lookup of scene objects find.
struct SurfacePoint {
    /// Ray parameter of a hit.
    float t = 0.0f;
    std::array<float, 3> position {};
    std::array<float, 3> normal {};
    std::array<float, 3> tangent {};
    /// (u, v, 0); the input of the texture-space lookup.
    std::array<float, 3> texCoord {};
};

} // namespace MIRAVEL::mview
