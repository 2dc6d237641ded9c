#pragma once

#include <numbers>

namespace MIRAVEL::utils {

/// A full turn in radians, as the azimuths of the scattered-data maps wrap.
inline constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

} // namespace MIRAVEL::utils
