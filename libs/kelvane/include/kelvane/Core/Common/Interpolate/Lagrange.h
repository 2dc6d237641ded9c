#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Lagrange interpolation of `order` (order + 1 nodes) on integer wavelength
/// grids: the `n` values at first + i step, evaluated at outFirst + k outStep
/// for k < outCount. Outside the input range the end values. False, writing
/// nothing, with fewer than order + 1 values.
KELVANE_EXPORT bool lagrangeResample(int first, int step, int n, int outFirst, int outStep,
    int outCount, int order, const double* values, double* out);

/// The transpose of `lagrangeResample`: each fine value is shared among the
/// coarse nodes of its interval by their Lagrange coefficients; nodes beyond
/// the coarse range hand their share to the end samples. False with fewer
/// than order + 1 coarse samples (the output cleared).
KELVANE_EXPORT bool lagrangeDistribute(int fineFirst, int fineStep, int fineCount, int coarseFirst,
    int coarseStep, int coarseCount, int order, const double* fineValues, double* coarseOut);

} // namespace kelvane
