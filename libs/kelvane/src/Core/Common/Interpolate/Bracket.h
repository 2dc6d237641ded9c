#pragma once

namespace kelvane::interpolate {

/// The knots around `xq` for the linear and spline evaluation: the first or
/// last interval outside [x[0], x[n - 1]], otherwise lo and lo + 1 with
/// x[lo] <= xq < x[lo + 1] (the last interval for xq = x[n - 1]), found by
/// bisection. Needs n >= 2.
struct Bracket {
    int lo;
    int hi;
    bool outside;
};

inline Bracket bracket(const double* x, int n, double xq)
{
    if (xq < x[0])
        return { 0, 1, true };
    if (xq > x[n - 1])
        return { n - 2, n - 1, true };
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (xq < x[mid])
            hi = mid;
        else
            lo = mid;
    }
    return { lo, hi, false };
}

} // namespace kelvane::interpolate
