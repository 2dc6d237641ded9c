#pragma once

#include <numbers>

namespace MIRAVEL::multiflux::layersolver {

// The angle lists of the geometry hold degrees; the trigonometry takes radians.
inline constexpr double degreesToRadians = std::numbers::pi / 180.0;
inline constexpr double radiansToDegrees = 180.0 / std::numbers::pi;
/// The Lambertian normalisation of the radiance terms.
inline constexpr double inversePi = std::numbers::inv_pi;

} // namespace MIRAVEL::multiflux::layersolver
