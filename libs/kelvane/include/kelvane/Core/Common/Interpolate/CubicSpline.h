#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Second derivatives `y2` (n values) of the cubic spline through the `n`
/// knots (x increasing). An end slope `yp1` or `ypn` above 9.9e29 selects the
/// natural end (second derivative 0); any other value clamps the first
/// derivative there.
/// Throws `CheckFailure` "n >1" for fewer than two knots.
KELVANE_EXPORT void splineSecondDerivatives(
    const double* x, const double* y, int n, double yp1, double ypn, double* y2);

/// The spline's value at `xq`, written to `*out`. Outside [x[0], x[n - 1]]
/// it extrapolates linearly from the two end knots, as `linearInterpolate`
/// does; an interval of zero width gives 0.
/// Throws `CheckFailure` "n >1" for fewer than two knots.
KELVANE_EXPORT void splineEvaluate(
    const double* x, const double* y, const double* y2, int n, double xq, double* out);

} // namespace kelvane
