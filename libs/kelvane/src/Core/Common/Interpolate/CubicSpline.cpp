/*
 * Cubic spline interpolation in two steps: splineSecondDerivatives solves a tridiagonal system for
 * the second derivative at each knot, and splineEvaluate combines that y2 with the same x, y and n
 * at one point. A point outside the knots goes to linearInterpolate and does not use y2.
 */
#include <kelvane/Core/Common/Interpolate/CubicSpline.h>

#include "Core/Common/Interpolate/Bracket.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <vector>

namespace kelvane {

namespace {
constexpr double naturalEndSlope = 9.9e29;
} // namespace

void splineSecondDerivatives(
    const double* x, const double* y, int n, double yp1, double ypn, double* y2)
{
    KV_CHECK(n > 1, "n >1");
    std::vector<double> u(static_cast<std::size_t>(n));
    if (yp1 > naturalEndSlope) {
        y2[0] = u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    // Forward elimination: y2 holds the factors and u the right-hand sides until the back
    // substitution below. With x = 0, 1, 2, y = 0, 1, 0 and natural ends, y2[1] = -0.25 and u[1] =
    // -3, which ends as y2[1] = -3.
    for (int i = 1; i < n - 1; ++i) {
        const double sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sigma * y2[i - 1] + 2.0;
        y2[i] = (sigma - 1.0) / p;
        u[i]
            = (6.0 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]))
                      / (x[i + 1] - x[i - 1])
                  - sigma * u[i - 1])
            / p;
    }
    double qn = 0.0;
    double un = 0.0;
    if (!(ypn > naturalEndSlope)) {
        const double h = x[n - 1] - x[n - 2];
        qn = 0.5;
        un = (3.0 / h) * (ypn - (y[n - 1] - y[n - 2]) / h);
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

void splineEvaluate(
    const double* x, const double* y, const double* y2, int n, double xq, double* out)
{
    KV_CHECK(n > 1, "n >1");
    const interpolate::Bracket knots = interpolate::bracket(x, n, xq);
    if (knots.outside) {
        linearInterpolate(x, y, nullptr, n, xq, out);
        return;
    }
    const double h = x[knots.hi] - x[knots.lo];
    if (h == 0.0) {
        *out = 0.0;
        return;
    }
    // a + b = 1, and both cubic terms vanish at a knot, so the curve passes through the knot
    // values.
    const double a = (x[knots.hi] - xq) / h;
    const double b = (xq - x[knots.lo]) / h;
    *out = a * y[knots.lo] + b * y[knots.hi]
        + ((a * a * a - a) * y2[knots.lo] + (b * b * b - b) * y2[knots.hi]) * (h * h)
            * 0.16666666667;
}

} // namespace kelvane
