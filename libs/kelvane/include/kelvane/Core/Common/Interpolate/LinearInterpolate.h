#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Piecewise-linear value at `xq` over `n` increasing abscissae `x` with
/// ordinates `y`, written to `*out`. Outside [x[0], x[n - 1]] the first or
/// last interval is extended; an interval of zero width gives 0. The third
/// argument is not read (callers pass null).
/// Throws `CheckFailure` "n >1" for fewer than two knots.
KELVANE_EXPORT void linearInterpolate(
    const double* x, const double* y, const double* ignored, int n, double xq, double* out);

} // namespace kelvane
