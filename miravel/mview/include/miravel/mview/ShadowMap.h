#pragma once

#include <array>

namespace MIRAVEL::mview {

/// Row-major 4 x 4 (element (r, c) at 4r + c), uploaded transposed.
using ShadowMatrix = std::array<float, 16>;

/// a * b.
ShadowMatrix multiplyShadowMatrices(const ShadowMatrix& a, const ShadowMatrix& b);
/// Clip space [-1, 1] to map coordinates and depth [0, 1].
inline constexpr ShadowMatrix kShadowBias { 0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0,
    0, 0, 1 };

/// One light's shadow map: its depth texture and, for directional and spot
/// lights, the matrix from world positions to map coordinates and depth.
/// Owns the texture (deleted on the GL thread with the map); kept by the
/// scene per light through a shared pointer.
class ShadowMap {
public:
    ShadowMap() = default;
    virtual ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    virtual unsigned int getTexture() const { return depthTexture; }

    ShadowMatrix lightMatrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    unsigned int depthTexture = 0;
    float nearPlane = 0;
    float farPlane = 0;
};

class DirLightShadowMap final : public ShadowMap { };

class PointLightShadowMap final : public ShadowMap { };

class SpotLightShadowMap final : public ShadowMap {
public:
    float nearWidth = 0;
};

} // namespace MIRAVEL::mview
