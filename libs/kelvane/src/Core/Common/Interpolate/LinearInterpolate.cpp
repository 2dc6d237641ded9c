/*
 * Evaluates the straight line through the two knots that bracket one point, extending the end
 * segments beyond the data.
 */
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include "Core/Common/Interpolate/Bracket.h"

#include <kelvane/Core/Common/Assorted/Check.h>

namespace kelvane {

void linearInterpolate(
    const double* x, const double* y, const double*, int n, double xq, double* out)
{
    KV_CHECK(n > 1, "n >1");
    const interpolate::Bracket knots = interpolate::bracket(x, n, xq);
    const double width = x[knots.hi] - x[knots.lo];
    // Two knots at the same position give 0 instead of a division by zero.
    if (width == 0.0) {
        *out = 0.0;
        return;
    }
    const double t = (xq - x[knots.lo]) / width;
    *out = (1.0 - t) * y[knots.lo] + t * y[knots.hi];
}

} // namespace kelvane
