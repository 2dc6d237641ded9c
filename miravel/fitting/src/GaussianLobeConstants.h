#pragma once

#include <numbers>

// Constants of the Gaussian lobe fits, in the single precision they run in.
namespace MIRAVEL::fitting::gaussian {

inline constexpr float pi = std::numbers::pi_v<float>;
inline constexpr float sqrt2 = std::numbers::sqrt2_v<float>;

} // namespace MIRAVEL::fitting::gaussian
