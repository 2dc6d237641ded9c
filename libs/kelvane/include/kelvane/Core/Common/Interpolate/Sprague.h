#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Sprague's fifth-degree interpolation (CIE 167) of data at a 10 nm or
/// 5 nm step onto a 1 nm grid, with the CIE end-point extrapolation. Fine
/// wavelengths before the first coarse point take its value, those at or
/// after the last coarse point the last value. Needs at least six coarse
/// points. False, writing nothing, for other steps or fewer points.
KELVANE_EXPORT bool spragueInterpolate(int coarseStart, int coarseStep, int coarseCount,
    int fineStart, int fineStep, int fineCount, const double* coarse, double* fine);

/// The transpose of `spragueInterpolate`: coarse weights W with
/// sum W[i] coarse[i] = sum w[k] fine[k] for fine = spragueInterpolate(coarse).
/// False for the combinations `spragueInterpolate` refuses, with the
/// `coarseCount` weights set to 0.
KELVANE_EXPORT bool spragueWeights(int fineStart, int fineStep, int fineCount, int coarseStart,
    int coarseStep, int coarseCount, const double* fineWeights, double* coarseWeights);

/// Sprague's coefficient of point P(i - 2 + j), j = 0..5, for the fraction
/// `row` / `coarseStep` of an interval, times 160000 (exact integers).
KELVANE_EXPORT double spragueCoefficient(int coarseStep, int row, int j);

} // namespace kelvane
