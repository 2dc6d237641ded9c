#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// The correlated colour temperature of `xyz` by Robertson's method (CIE
/// 1960 u, v; 31 isotemperature lines). X + Y + Z = 0 gives 5004 K. False,
/// `*kelvin` untouched, for a chromaticity outside the lines.
KELVANE_EXPORT bool correlatedColorTemperature(const double xyz[3], double* kelvin);

} // namespace kelvane
