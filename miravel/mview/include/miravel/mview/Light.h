#pragma once

#include <array>
#include <vector>

namespace MIRAVEL::mview {

using Vec3f = std::array<float, 3>;

/// A light of the scene as the generated programs read it. `kind`: 0
/// point, 1 spot, 2 surfel, 3 quad, 4 directional.
struct Light {
    int kind = 0;
    /// Trichromatic lights hold three values.
    std::vector<float> color { 1.0f, 1.0f, 1.0f };
    /// Area, or solid angle for directional lights.
    float extent = 0.0f;
    /// Position; directional lights keep their direction here.
    Vec3f position {};
    /// Quad lights: the corner points (at least four).
    std::vector<Vec3f> corners;
    float projectedArea = 0.0f;
    float radius = 0.0f;
    /// Spot lights: the direction; surfel lights: the normal.
    Vec3f direction { 0.0f, 0.0f, -1.0f };
    /// Spot lights, radians.
    float falloffAngle = 0.0f;
    float beamAngle = 0.0f;
    /// Quad lights: divides the colour.
    float quadArea = 1.0f;

    virtual ~Light() = default;
};

/// A point light: position and intensity set by its owner.
struct PointLight : Light {
    PointLight() { kind = 0; }
};

} // namespace MIRAVEL::mview
