#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Shape-preserving piecewise cubic Hermite interpolation (PCHIP) after the
/// Fritsch-Carlson method of the SLATEC routines DPCHIM (derivatives),
/// DPCHFE (evaluation) and DCHFEV (one cubic), in a one-channel form and a
/// multi-channel form. In the multi-channel form the values of knot i are
/// consecutive: f[i * numberOfChannels + channel], and so are d and fe.
///
/// Status values: 0 success, -1 fewer than 2 knots, -2 an interval of zero
/// width, -3 abscissae not strictly increasing, -4 no evaluation point,
/// -5 an evaluation point that cannot be placed in an interval. After a
/// failure the outputs may be partly written.
///
/// The multi-channel forms report fewer than 2 knots as the failed check
/// "n >1" and answer -1. A value outside (-1e20, 1e20) (NaN included) is a
/// failed check that throws `CheckFailure` with the texts
/// "x[i1] >-1e20 && x[i1] <1e20",
/// "f[i1*numberOfChannels+i2] >-1e20 && f[i1*numberOfChannels+i2] <1e20",
/// "d[i1*numberOfChannels+i2] >-1e20 && d[i1*numberOfChannels+i2] <1e20",
/// "xe[i1] >-1e20 && xe[i1] <1e20" and "fe[i1] >-1e20 && fe[i1] <1e20":
/// the inputs are checked before anything is written, the results (d of the
/// derivative form, fe of the evaluation) after they are written.
///
/// All functions are reentrant and allocate nothing.

/// One cubic on [x1, x2] with end values f1, f2 and end slopes d1, d2 at the
/// `ne` points xe, into fe. next[0] and next[1] count the points left and
/// right of the interval. 0, or -2 when x1 == x2.
KELVANE_EXPORT int hermiteCubicEvaluate(double x1, double x2, double f1, double f2, double d1,
    double d2, int ne, const double* xe, double* fe, int next[2]);
KELVANE_EXPORT int hermiteCubicEvaluateMultiChannel(double x1, double x2, const double* f1,
    const double* f2, const double* d1, const double* d2, int ne, const double* xe, double* fe,
    int next[2], int numberOfChannels);

/// The slopes `d` at the `n` knots: 0, -1 or -3.
KELVANE_EXPORT int pchipDerivatives(int n, const double* x, const double* f, double* d);
/// The interpolant at the `ne` points xe (in any order; the first and last
/// cubic are extended outside the knots), into fe: 0, -1, -3, -4 or -5.
KELVANE_EXPORT int pchipEvaluate(
    int n, const double* x, const double* f, const double* d, int ne, const double* xe, double* fe);

/// The slopes of every channel; does not test that x increases.
KELVANE_EXPORT int pchipDerivativesMultiChannel(
    int n, const double* x, const double* f, double* d, int numberOfChannels);
/// Every channel at the `ne` points; does not test x or ne. 0, -1 or -5.
KELVANE_EXPORT int pchipEvaluateMultiChannel(int n, const double* x, const double* f,
    const double* d, int ne, const double* xe, double* fe, int numberOfChannels);

} // namespace kelvane
