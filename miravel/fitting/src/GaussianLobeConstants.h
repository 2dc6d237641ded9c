#pragma once

// Constants of the Gaussian lobe fits, in the single precision they run in.
namespace MIRAVEL::fitting::gaussian {

inline constexpr float pi = 3.14159265f;
inline constexpr float sqrt2 = 1.4142135f;

} // namespace MIRAVEL::fitting::gaussian
