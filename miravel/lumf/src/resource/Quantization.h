#pragma once

#include <cstddef>
#include <cstdint>

/// The quantisation under which spectral records count as equivalent, and
/// the hash that agrees with it.
namespace lumf::resource::detail {

/// Scales of the quantisation: wavelengths to 0.1 nm, values to 1e-8.
inline constexpr float wavelengthScale = 10.0f;
inline constexpr float valueScale = 1e8f;

/// scale · value + 0.5 in single precision, truncated toward zero. Values
/// beyond the 64-bit range are clamped, NaN maps to the lowest value, so no
/// input is undefined.
std::int64_t quantize(float value, float scale) noexcept;

/// Feeds the quantised values into `seed` with boost's 64-bit range hash.
void hashQuantized(std::size_t& seed, const float* values, std::size_t count, float scale);

/// Whether two value lists are equal after quantisation.
bool quantizedEqual(const float* a, const float* b, std::size_t count, float scale) noexcept;

} // namespace lumf::resource::detail
