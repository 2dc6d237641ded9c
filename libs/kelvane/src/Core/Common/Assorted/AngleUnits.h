#pragma once

// The circle constants of the hue and angle arithmetic, written out once so
// that every step converts between radians and degrees with the same bits.

namespace kelvane::angleunits {

constexpr double pi = 3.14159265358979323846;
constexpr double degreesPerRadian = 57.29577951308232;

} // namespace kelvane::angleunits
