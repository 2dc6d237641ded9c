#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

namespace kelvane {

/// A regular wavelength grid: first and last wavelength and spacing, nm.
struct WavelengthGrid {
    double first;
    double last;
    double spacing;
};

/// The colour-matching functions of the CIE 2006 physiological observer
/// (CIE 170-1) for the descriptor's `m_observerAge` and `m_observerFieldSize`
/// (clamped to 1 to 10 degrees): 79 x 3, rows 390 to 780 nm at 5 nm. Always true.
KELVANE_EXPORT bool computePhysiologicalObserver(
    const ColorSpaceStruct& observer, cMatrixDC& result);

/// The inverse of the Hunt-Pointer-Estevez matrix, by the engine's LU inverse.
KELVANE_EXPORT cMatrixDC huntPointerEstevezInverse();

/// Samples the function tabulated on `grid` at start + k step, k < count, by
/// linear interpolation (linear extrapolation beyond the grid); values not
/// above 0 (NaN included) become 0. With `trim`, only the stretch from the
/// first to the last positive sample is kept and its indices returned, and
/// when no sample is positive `out` is 1 x 0 with firstIndex 0 and lastIndex
/// -1. Without it, 0 and count - 1. `out` becomes 1 x (lastIndex -
/// firstIndex + 1). Always true.
KELVANE_EXPORT bool resampleToWavelengths(const double* values, const WavelengthGrid& grid,
    cMatrixDC& out, double start, double step, int count, int& firstIndex, int& lastIndex,
    bool trim);

/// The x-bar, y-bar, z-bar of the physiological observer of `observer`,
/// resampled as `resampleToWavelengths` does.
KELVANE_EXPORT bool physiologicalCmfX(const ColorSpaceStruct& observer, cMatrixDC& out,
    double start, double step, int count, int& firstIndex, int& lastIndex, bool trim);
KELVANE_EXPORT bool physiologicalCmfY(const ColorSpaceStruct& observer, cMatrixDC& out,
    double start, double step, int count, int& firstIndex, int& lastIndex, bool trim);
KELVANE_EXPORT bool physiologicalCmfZ(const ColorSpaceStruct& observer, cMatrixDC& out,
    double start, double step, int count, int& firstIndex, int& lastIndex, bool trim);

/// Function `function` (0 x-bar, 1 y-bar, 2 z-bar) of the CIE 1931 (observer
/// 0) or CIE 1964 (observer 1) table at 1 nm, resampled as
/// `resampleToWavelengths` does.
KELVANE_EXPORT bool sampleColourMatchingFunction(int observer, int function, cMatrixDC& out,
    double start, double step, int count, int& firstIndex, int& lastIndex, bool trim);

} // namespace kelvane
