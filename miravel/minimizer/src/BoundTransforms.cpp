/*
 * Maps an unbounded variable into a range [lo, hi] and back, by a mapping chosen with an integer
 * mode, and prices values outside the range. unboundedToBounded() settles special inputs first,
 * then dispatches to a helper and clamps the result; boundedToUnbounded() returns a preimage of an
 * in-range value. No state is kept between calls.
 */
#include <miravel/minimizer/BoundTransforms.h>
#include <miravel/numerics/NumericsError.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::minimizer {

namespace {

enum Mode { Free = 0, Clamp = 1, Mirror = 2, SineOrRoot = 3, Quadratic = 4, Periodic = 5 };

// NaN bounds fail both comparisons and count as infinite.
bool finiteLow(float lo)
{
    return lo > -INFINITY;
}
bool finiteHigh(float hi)
{
    return hi < INFINITY;
}

// fmod keeps the sign of its first argument, so below lo the remainder is zero or negative and is
// added to hi instead. With lo = 0 and hi = 10, u = 13 gives 3 and u = -3 gives 7.
float periodic(float u, float lo, float hi)
{
    const float remainder = std::fmod(u - lo, hi - lo);
    return u < lo ? remainder + hi : remainder + lo;
}

float mirror(float u, float lo, float hi)
{
    const bool hasLow = finiteLow(lo);
    const bool hasHigh = finiteHigh(hi);
    if (hasLow && hasHigh) {
        const float wrapped = periodic(u, lo, hi);
        // The parity comes from the floating-point quotient itself: a conversion to int would
        // overflow for far-out values.
        const float periods = std::floor(std::abs(u - lo) / (hi - lo));
        const bool periodsEven = std::fmod(periods, 2.0f) == 0.0f;
        // Above lo one more reflection counts than whole periods lie between u and lo.
        const bool oddReflections = u >= lo ? periodsEven : !periodsEven;
        // With lo = 0 and hi = 10, u = 13 wraps to 3 after one whole period, and the odd period
        // count flips it to 10 - 3 = 7.
        return oddReflections ? wrapped : lo + hi - wrapped;
    }
    if (hasLow)
        return u < lo ? (lo - u) + lo : u;
    if (hasHigh)
        return u > hi ? hi - (u - hi) : u;
    return u;
}

float sineToBounded(float u, float lo, float hi)
{
    const bool hasLow = finiteLow(lo);
    const bool hasHigh = finiteHigh(hi);
    if (hasLow && hasHigh)
        return (std::sin(u) + 1.0f) * (hi - lo) * 0.5f + lo;
    if (hasHigh)
        return (hi + 1.0f) - std::sqrt(u * u + 1.0f);
    if (hasLow)
        return std::sqrt(u * u + 1.0f) + (lo - 1.0f);
    return u;
}

// x has to lie within the bounds, or asin and sqrt can get arguments outside their domain and
// return NaN. The result is one preimage, not necessarily the u that x came from.
float sineToUnbounded(float x, float lo, float hi)
{
    const bool hasLow = finiteLow(lo);
    const bool hasHigh = finiteHigh(hi);
    if (hasLow && hasHigh)
        return std::asin(((x - lo) + (x - lo)) / (hi - lo) - 1.0f);
    if (hasHigh) {
        const float d = hi - x + 1.0f;
        return std::sqrt(d * d - 1.0f);
    }
    if (hasLow) {
        const float d = x - lo + 1.0f;
        return std::sqrt(d * d - 1.0f);
    }
    return x;
}

void requireBothBounds(float lo, float hi)
{
    if (!finiteLow(lo) || !finiteHigh(hi))
        throw numerics::NumericsErrorOf<std::runtime_error>("Not implemented!");
}

} // namespace

float unboundedToBounded(float u, float lo, float hi, int mode)
{
    if (mode == Free)
        return u;
    // Has to precede the mappings, since periodic() would otherwise take a remainder by zero.
    if (lo == hi)
        return lo;
    if (std::isinf(u))
        return u > 0 ? hi : lo;
    if (std::isnan(u))
        return u;

    float v = u;
    switch (mode) {
    case Mirror:
        v = mirror(u, lo, hi);
        break;
    case SineOrRoot:
        v = sineToBounded(u, lo, hi);
        break;
    case Quadratic:
        requireBothBounds(lo, hi);
        v = (hi - lo) * (u * u) + lo;
        break;
    case Periodic:
        v = periodic(u, lo, hi);
        break;
    // Clamp leaves v = u to the limits below, which also catch rounding and a Quadratic result for
    // |u| > 1.
    default:
        break;
    }
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}

float boundedToUnbounded(float x, float lo, float hi, int mode)
{
    if (mode == Free || lo == hi)
        return x;
    switch (mode) {
    case SineOrRoot:
        return sineToUnbounded(x, lo, hi);
    case Quadratic:
        requireBothBounds(lo, hi);
        return std::sqrt((x - lo) / (hi - lo));
    default:
        return x;
    }
}

float boundViolationPenalty(float x, float lo, float hi)
{
    // The cap limits excess to 3 and so the penalty to about 190855. In a range of width 1, x = hi
    // + 0.1 costs about 1052.
    const float cap = std::min(2.0f * (hi - lo), 3.0f);
    float excess;
    if (x < lo)
        excess = std::min(lo - x, cap);
    else if (x > hi)
        excess = std::min(x - hi, cap);
    else
        return 0.0f;
    return (std::exp(excess) - 1.0f) * 10000.0f;
}

} // namespace MIRAVEL::minimizer
