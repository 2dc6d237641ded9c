#pragma once

#include <miravel/utils/ScatteredDataInterpolator.h>

#include <vector>

namespace MIRAVEL::utils {

/// Directions of the upper hemisphere in the parabolic map: (u, v) in
/// [0, 1]^2 with a = 2u - 1, b = 2v - 1 stands for the direction
/// (2a, 2b, 1 - a^2 - b^2) / (1 + a^2 + b^2).

struct SphericalAngles {
    float theta; ///< polar angle from the surface normal
    float phi; ///< azimuth in [0, 2 pi)
};

/// The spherical angles of a parabolic point, computed in float.
SphericalAngles parabolicToSpherical(float u, float v);

/// Point representations of `convertPointRepresentation`.
inline constexpr int parabolicPoints = 1; ///< (u, v)
inline constexpr int sphericalPoints = 2; ///< (theta, phi) in radians

/// Replaces `out` with `points` converted from one representation into the
/// other (or copied when both are the same); `out` may be `points` itself.
/// Throws std::invalid_argument "Invalid point representation" for anything
/// but 1 and 2.
void convertPointRepresentation(const std::vector<ScatteredDataInterpolator::Sample>& points,
    int from, std::vector<ScatteredDataInterpolator::Sample>& out, int to);

} // namespace MIRAVEL::utils
