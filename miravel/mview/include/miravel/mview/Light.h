#pragma once

#include <array>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

using Vec3f = std::array<float, 3>;

/// A light of the scene: its colour in the scene's light colour space, its
/// area (solid angle for lights taken from the environment) and the fields
/// the generated programs read for each kind. `kind` (getType): 0 point,
/// 1 spot, 2 surfel, 3 quad, 4 directional. Only point and directional
/// lights have classes of their own; a plain Light of another kind stands
/// for the kinds the shaders know but the scene never makes. Held by shared
/// pointers; no lock (the scene calls it under its mutex).
struct Light {
    int kind = 0;
    /// The CPU irradiance needs exactly three values.
    std::vector<float> color;
    /// Area, or solid angle in steradians; the shaders' light size is its
    /// square root.
    float area = 0.0f;
    bool castsShadows = false;
    /// Position (point, spot and surfel lights).
    Vec3f position {};
    /// Quad lights: the corner points (at least four).
    std::vector<Vec3f> corners;
    float projectedArea = 0.0f;
    /// The radius of a spherical light; 0 for a point.
    float radius = 0.0f;
    /// Spot lights: the direction; surfel lights: the normal; directional
    /// lights: the unit vector towards the light.
    Vec3f direction { 0.0f, 0.0f, -1.0f };
    /// Spot lights, radians.
    float falloffAngle = 0.0f;
    float beamAngle = 0.0f;
    /// Quad lights: divides the colour.
    float quadArea = 1.0f;

    virtual ~Light() = default;
    virtual int getType() const { return kind; }
    /// A new light of the same class with copies of all fields.
    virtual std::shared_ptr<Light> clone() const { return std::make_shared<Light>(*this); }
    /// The irradiance at `position` on a surface of unit `normal`; (0, 0, 0)
    /// unless `color` holds three values, and for kinds without a class.
    virtual std::array<double, 3> irradiance(
        const Vec3f& position, const Vec3f& normal, bool attenuate) const;
};

/// A point or spherical light.
struct PointLight : Light {
    PointLight() { kind = 0; }
    std::shared_ptr<Light> clone() const override { return std::make_shared<PointLight>(*this); }
    /// color * cos, with attenuate times 1/d^2, or for radius r > 0
    /// 2 (1 - sqrt(d^2 / (d^2 + r^2))) / r^2 (the sphere's form factor).
    std::array<double, 3> irradiance(
        const Vec3f& position, const Vec3f& normal, bool attenuate) const override;
};

/// A light at infinity in `direction` (towards the light).
struct DirectionalLight : Light {
    DirectionalLight() { kind = 4; }
    std::shared_ptr<Light> clone() const override
    {
        return std::make_shared<DirectionalLight>(*this);
    }
    /// color * max(0, direction . normal); position and attenuation unused.
    std::array<double, 3> irradiance(
        const Vec3f& position, const Vec3f& normal, bool attenuate) const override;
};

/// v over its length; v itself when the length is 0.
Vec3f normalized3(const Vec3f& v);

} // namespace MIRAVEL::mview
