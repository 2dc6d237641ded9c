#pragma once

#include <numbers>

// The circle constants of the hue and angle arithmetic, written out once so
// that every step converts between radians and degrees with the same bits.

namespace kelvane::angleunits {

constexpr double pi = std::numbers::pi;
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

} // namespace kelvane::angleunits
