#pragma once

namespace MIRAVEL::minimizer {

/// Maps between a parameter bounded to [lo, hi] (either bound may be infinite; NaN counts as
/// infinite) and the unbounded variable a minimizer searches. Modes: 0 free, 1 clamp,
/// 2 mirror, 3 sine / square root, 4 quadratic, 5 periodic; other modes act as 1.
///
/// Throws NumericsErrorOf<std::runtime_error>("Not implemented!") for mode 4 with an infinite
/// bound. Pure functions; safe from any thread.
float boundedToUnbounded(float x, float lo, float hi, int mode);
float unboundedToBounded(float u, float lo, float hi, int mode);

/// 0 inside [lo, hi]; outside, (exp(e) - 1) x 10000 with e the distance to the interval,
/// capped at min(2 (hi - lo), 3).
float boundViolationPenalty(float x, float lo, float hi);

} // namespace MIRAVEL::minimizer
