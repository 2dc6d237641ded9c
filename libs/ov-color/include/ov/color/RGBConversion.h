#pragma once

#include <ov/color/Colorimetry.h>
#include <ov/color/Export.h>

namespace ov {

/// Matrix from linear RGB to XYZ for the given primaries and white point:
/// RGB (1, 1, 1) maps to the white point with Y = 1. The XYZ primaries with
/// the equal-energy white give the identity exactly. Degenerate inputs are not
/// reported: y = 0 gives non-finite entries, singular primaries zeros.
OV_COLOR_EXPORT ColorMatrix conversion_to_XYZ(
    const Primaries& primaries, const Chromaticity& whitePoint);

/// The inverse of `conversion_to_XYZ`; the zero matrix when that is singular.
OV_COLOR_EXPORT ColorMatrix conversion_from_XYZ(
    const Primaries& primaries, const Chromaticity& whitePoint);

} // namespace ov
