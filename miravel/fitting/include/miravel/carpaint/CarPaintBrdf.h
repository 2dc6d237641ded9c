#pragma once

#include <cstdint>
#include <vector>

// The scalar BRDF of the first car-paint generation: a clear coat of index
// 1 over a binder of index eta with a diffuse term and up to five Beckmann
// lobes; the refraction helpers and point forms of the hemisphere it shares
// with the flakes.

namespace MIRAVEL::carpaint {

/// How a 2-D point names a direction of the upper hemisphere.
enum class PointRepresentation : int {
    /// (u, v) in [0, 1]^2, the parabolic map; (0.5, 0.5) is the normal.
    parabolic = 1,
    /// (theta, phi) in radians.
    spherical = 2,
};

/// Directions as three floats each, points as two floats each. Throw
/// std::invalid_argument "Invalid point representation" for any other
/// representation, the output cleared.
void pointsToDirections(
    const std::vector<float>& points, int representation, std::vector<float>& directions);
void directionsToPoints(
    const std::vector<float>& directions, int representation, std::vector<float>& points);

/// Refracts `d` (pointing away from the plane z = 0 on the side of index
/// `nA`) into the side of index `nB`. True on total internal reflection,
/// `refracted` then unwritten.
bool refractDirection(const float* d, float nA, float nB, float* refracted);
/// The same with the unpolarised reflectance F (1 on total reflection).
bool refractWithFresnel(const float* d, float nA, float nB, float* refracted, float& reflectance);

/// The BRDF parameters of a car paint. A plain record.
struct CarPaintBrdf {
    static constexpr int maxLobes = 5;
    struct Lobe {
        float weight = 0.0f;
        /// The Beckmann slope alpha.
        float roughness = 0.0f;
        float f0 = 0.0f;
    };

    /// 0 "CARPAINT(", 1 "M.KELD.V2(" (radiance compressed by 1 / eta^2),
    /// 2 "M.BRAMM.V1(" (no CPU value).
    std::uint32_t model = 0;
    float eta = 1.45f;
    /// Slots beyond the fifth are never read.
    std::int32_t lobeCount = 0;
    float diffuse = 0.0f;
    Lobe lobes[maxLobes] {};

    /// The binder BRDF times b.z for `a` (view) and `b` (light) inside the
    /// binder.
    float evaluateLobes(const float* a, const float* b) const;
    /// The value through the coat times the light's cosine outside it; the
    /// coat's reflectances of view and light, clamped to [0, 1]. A direction
    /// that does not enter the binder gives 0.
    float evaluateWithFresnel(const float* view, const float* light, float& viewReflectance,
        float& lightReflectance) const;
    float evaluate(const float* view, const float* light) const;
    /// The importance-sampling table: (sample polar x azimuth) rows by (view
    /// polar x azimuth) columns, row-major, no entry below 2^-23.
    void buildSamplerTable(std::vector<float>& matrix, std::int32_t viewPolar,
        std::int32_t viewAzimuth, std::int32_t samplePolar, std::int32_t sampleAzimuth,
        bool halfVectorMode) const;
};

} // namespace MIRAVEL::carpaint
