/*
 * Shape-preserving piecewise cubic interpolation in two steps: the derivative functions choose a
 * slope at each knot, and the evaluate functions build a cubic per interval from the knot values
 * and those slopes. placeAndEvaluate assigns points to intervals, and both the single-channel and
 * multi-channel paths end in hermiteCubicEvaluateMultiChannel. Channels are interleaved, knot by
 * knot and point by point. Status 0 means success and negative values mean failure.
 */
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>

#include <kelvane/Core/Common/Assorted/Check.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

constexpr int statusTooFewKnots = -1;
constexpr int statusZeroWidth = -2;
constexpr int statusNotIncreasing = -3;
constexpr int statusNoPoints = -4;
constexpr int statusUnplaced = -5;

constexpr double valueLimit = 1e20;

bool withinLimit(double v)
{
    // Both limits are exclusive, and NaN fails because its comparisons are false.
    return v > -valueLimit && v < valueLimit;
}

/// Values of one channel of the knot data: f[knot * stride + channel].
struct Channel {
    // Not owned; points at this channel's value for knot 0.
    const double* values;
    int stride;
    double operator[](int knot) const { return values[knot * stride]; }
};

/// The sign test of DPCHIM: whether a and b are both non-zero with the
/// same sign (positive), opposite signs (negative) or not (zero).
double signTest(double a, double b)
{
    // Tested first so that a zero of either sign counts as having no direction. Comparing sign
    // bits afterwards avoids a product that could overflow or underflow.
    if (a == 0.0 || b == 0.0)
        return 0.0;
    return std::signbit(a) == std::signbit(b) ? 1.0 : -1.0;
}

/// The end slope of the three-point formula over the end interval
/// (width h, secant delta) and its neighbour (secant neighbour, widths
/// summing to hsum), kept shape preserving.
double endSlope(double h, double hsum, double delta, double neighbour)
{
    double slope = ((h + hsum) / hsum) * delta - (h / hsum) * neighbour;
    // A slope against the end secant would make the curve turn inside the interval, so it becomes
    // flat.
    if (signTest(slope, delta) <= 0.0)
        return 0.0;
    // Where the secants change sign, the slope is capped: h = 1, hsum = 2, delta = 1 and neighbour
    // = -10 give 6.5, which becomes 3.
    if (signTest(delta, neighbour) < 0.0 && std::fabs(slope) > std::fabs(3.0 * delta))
        slope = 3.0 * delta;
    return slope;
}

/// DPCHIM for one channel; x must be strictly increasing and n >= 2.
void derivatives(int n, const double* x, Channel f, double* d, int stride)
{
    double h1 = x[1] - x[0];
    double del1 = (f[1] - f[0]) / h1;
    // With only two knots the secant serves both ends, and the curve is a straight line.
    if (n == 2) {
        d[0] = d[stride] = del1;
        return;
    }
    double h2 = x[2] - x[1];
    double del2 = (f[2] - f[1]) / h2;
    d[0] = endSlope(h1, h1 + h2, del1, del2);
    for (int i = 1; i < n - 1; ++i) {
        // The first pass uses the widths and secants computed above; later passes shift them along
        // by one interval.
        if (i > 1) {
            h1 = h2;
            h2 = x[i + 1] - x[i];
            del1 = del2;
            del2 = (f[i + 1] - f[i]) / h2;
        }
        double slope = 0.0;
        // The slope stays 0 at a local extremum or beside a flat interval, which keeps the curve
        // from overshooting the knot.
        if (signTest(del1, del2) > 0.0) {
            const double hsum = h1 + h2;
            const double w1 = (hsum + h1) / (3.0 * hsum);
            const double w2 = (hsum + h2) / (3.0 * hsum);
            const double largest = std::max(std::fabs(del1), std::fabs(del2));
            const double smallest = std::min(std::fabs(del1), std::fabs(del2));
            // A weighted harmonic mean of the secants, whose weights sum to 1. Equal widths with
            // secants 1 and 3 give 1 / (0.5 / 3 + 0.5) = 1.5. Dividing by the largest secant keeps
            // the ratios within -1..1.
            slope = smallest / (w1 * (del1 / largest) + w2 * (del2 / largest));
        }
        d[i * stride] = slope;
    }
    // The start formula mirrored: the last interval comes first and its left neighbour second.
    d[(n - 1) * stride] = endSlope(h2, h1 + h2, del2, del1);
}

bool strictlyIncreasing(int n, const double* x)
{
    for (int i = 0; i + 1 < n; ++i) {
        // Negated so that NaN is rejected as well.
        if (!(x[i] < x[i + 1]))
            return false;
    }
    return true;
}

/// DPCHFE's walk over the intervals: groups the evaluation points by
/// interval, backing up when a point lies left of the current one, and
/// hands each group to `evaluate(left knot, first point, count, next)`,
/// which answers a DCHFEV status.
template <class EvaluateGroup>
int placeAndEvaluate(int n, const double* x, int ne, const double* xe, EvaluateGroup evaluate)
{
    int first = 0; // first point not yet evaluated
    int right = 1; // right knot of the current interval
    while (right < n && first < ne) {
        int end = first;
        // The scan only looks for points at or past the right knot; points left of the interval
        // stay in the group and are found through next[0].
        while (end < ne && !(xe[end] >= x[right]))
            ++end;
        // The last interval takes all remaining points, so those past the last knot are
        // extrapolated from its cubic.
        if (right == n - 1)
            end = ne;
        if (end > first) {
            int next[2] = { 0, 0 };
            if (evaluate(right - 1, first, end - first, next) < 0)
                return statusUnplaced;
            // The scan has already cut off points to the right, so such a count is expected only
            // in the last interval.
            if (next[1] != 0 && right < n - 1)
                return statusUnplaced;
            // In the first interval, points to the left are simply extrapolated.
            if (next[0] != 0 && right > 1) {
                // Points left of the interval: restart at the first of
                // them, in the interval that holds it.
                int back = first;
                while (back < end && !(xe[back] < x[right - 1]))
                    ++back;
                if (back == end)
                    return statusUnplaced;
                // Points before this one keep their results; this one and those after it are
                // evaluated again.
                end = back;
                int knot = 0;
                // Stops at the first knot right of the point. For x = 0, 1, 2, 3 and xe = 2.5,
                // 0.5, both points are evaluated in the last interval, then 0.5 gives knot = 1,
                // right becomes 0, and the increment below resumes at interval 0..1.
                while (knot < right - 1 && !(xe[end] < x[knot]))
                    ++knot;
                // The loop below moves on by one interval.
                right = std::max(1, knot) - 1;
            }
            first = end;
        }
        ++right;
    }
    return 0;
}

void countOutside(double t, double h, int next[2])
{
    // Taking min and max with 0 also covers a negative h, which a direct caller gets with x2 < x1.
    if (t < std::min(0.0, h))
        ++next[0];
    else if (t > std::max(0.0, h))
        ++next[1];
}

void checkKnotValues(int n, const double* x, const double* f, int numberOfChannels)
{
    for (int i1 = 0; i1 < n; ++i1)
        KV_CHECK(withinLimit(x[i1]), "x[i1] >-1e20 && x[i1] <1e20");
    // Counted in long long because the product of knots and channels can exceed int.
    for (long long i = 0; i < static_cast<long long>(n) * numberOfChannels; ++i)
        KV_CHECK(withinLimit(f[i]),
            "f[i1*numberOfChannels+i2] >-1e20 && f[i1*numberOfChannels+i2] <1e20");
}

void checkSlopes(int n, const double* d, int numberOfChannels)
{
    for (long long i = 0; i < static_cast<long long>(n) * numberOfChannels; ++i)
        KV_CHECK(withinLimit(d[i]),
            "d[i1*numberOfChannels+i2] >-1e20 && d[i1*numberOfChannels+i2] <1e20");
}

} // namespace

int hermiteCubicEvaluate(double x1, double x2, double f1, double f2, double d1, double d2, int ne,
    const double* xe, double* fe, int next[2])
{
    // The scalars are passed by address as arrays of one channel.
    return hermiteCubicEvaluateMultiChannel(x1, x2, &f1, &f2, &d1, &d2, ne, xe, fe, next, 1);
}

int hermiteCubicEvaluateMultiChannel(double x1, double x2, const double* f1, const double* f2,
    const double* d1, const double* d2, int ne, const double* xe, double* fe, int next[2],
    int numberOfChannels)
{
    const double h = x2 - x1;
    if (h == 0.0)
        return statusZeroWidth;
    next[0] = next[1] = 0;
    // The outside counts add up over the channels, so one outside point counts three times with
    // three channels; placeAndEvaluate only tests them for zero.
    for (int c = 0; c < numberOfChannels; ++c) {
        const double delta = (f2[c] - f1[c]) / h;
        const double delta1 = (d1[c] - delta) / h;
        const double delta2 = (d2[c] - delta) / h;
        // Coefficients in powers of t = xe - x1, chosen so that the cubic meets f1 with slope d1
        // at t = 0 and f2 with slope d2 at t = h.
        const double c2 = -(delta1 + delta1 + delta2);
        const double c3 = (delta1 + delta2) / h;
        for (int j = 0; j < ne; ++j) {
            const double t = xe[j] - x1;
            fe[static_cast<long long>(j) * numberOfChannels + c]
                = f1[c] + t * (d1[c] + t * (c2 + t * c3));
            countOutside(t, h, next);
        }
    }
    return 0;
}

int pchipDerivatives(int n, const double* x, const double* f, double* d)
{
    if (n < 2)
        return statusTooFewKnots;
    if (!strictlyIncreasing(n, x))
        return statusNotIncreasing;
    derivatives(n, x, { f, 1 }, d, 1);
    return 0;
}

int pchipEvaluate(
    int n, const double* x, const double* f, const double* d, int ne, const double* xe, double* fe)
{
    if (n < 2)
        return statusTooFewKnots;
    if (!strictlyIncreasing(n, x))
        return statusNotIncreasing;
    if (ne < 1)
        return statusNoPoints;
    return placeAndEvaluate(n, x, ne, xe, [&](int knot, int point, int count, int next[2]) {
        return hermiteCubicEvaluate(x[knot], x[knot + 1], f[knot], f[knot + 1], d[knot],
            d[knot + 1], count, xe + point, fe + point, next);
    });
}

int pchipDerivativesMultiChannel(
    int n, const double* x, const double* f, double* d, int numberOfChannels)
{
    KV_CHECK_OR_RETURN(n > 1, "n >1", statusTooFewKnots);
    checkKnotValues(n, x, f, numberOfChannels);
    // Each channel is read and written in place through its offset and the common stride. The
    // order of x is not tested here, so the caller must supply strictly increasing knots.
    for (int channel = 0; channel < numberOfChannels; ++channel)
        derivatives(n, x, { f + channel, numberOfChannels }, d + channel, numberOfChannels);
    checkSlopes(n, d, numberOfChannels);
    return 0;
}

int pchipEvaluateMultiChannel(int n, const double* x, const double* f, const double* d, int ne,
    const double* xe, double* fe, int numberOfChannels)
{
    KV_CHECK_OR_RETURN(n > 1, "n >1", statusTooFewKnots);
    checkKnotValues(n, x, f, numberOfChannels);
    checkSlopes(n, d, numberOfChannels);
    for (int i1 = 0; i1 < ne; ++i1)
        KV_CHECK(withinLimit(xe[i1]), "xe[i1] >-1e20 && xe[i1] <1e20");
    // With ne < 1 nothing is evaluated and the status is 0, whereas pchipEvaluate returns
    // statusNoPoints.
    const int status
        = placeAndEvaluate(n, x, ne, xe, [&](int knot, int point, int count, int next[2]) {
              // Index of the knot's first channel; the right knot's values follow numberOfChannels
              // further on.
              const long long at = static_cast<long long>(knot) * numberOfChannels;
              return hermiteCubicEvaluateMultiChannel(x[knot], x[knot + 1], f + at,
                  f + at + numberOfChannels, d + at, d + at + numberOfChannels, count, xe + point,
                  fe + static_cast<long long>(point) * numberOfChannels, next, numberOfChannels);
          });
    for (long long i1 = 0; i1 < static_cast<long long>(std::max(ne, 0)) * numberOfChannels; ++i1)
        KV_CHECK(withinLimit(fe[i1]), "fe[i1] >-1e20 && fe[i1] <1e20");
    return status;
}

} // namespace kelvane
