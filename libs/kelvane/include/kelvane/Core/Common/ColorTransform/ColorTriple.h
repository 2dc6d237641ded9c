#pragma once

#include <kelvane/Export.h>

namespace kelvane {

// Operations on one colour triple that all conversion steps share. Each
// reads three doubles and writes three; `out` may be `in`. Hues are in
// degrees.

/// (X/Xn, Y/Yn, Z/Zn) to CIELAB (cube root above 0.008856, the linear
/// segment 7.7867 t + 16/116 below).
KELVANE_EXPORT void xyzRelativeToLab(const double* in, double* out);
/// CIELAB to (X/Xn, Y/Yn, Z/Zn), the inverse with its knee at 0.2069.
KELVANE_EXPORT void labToXyzRelative(const double* in, double* out);
/// Lab to LCh; h in [0, 360).
KELVANE_EXPORT void labToLch(const double* in, double* out);
/// LCh to Lab. Any hue is first brought into [0, 360); exactly 90 and 270
/// degrees give a = 0 and b = C or -C.
KELVANE_EXPORT void lchToLab(const double* in, double* out);

/// Order of two doubles for `qsort` in descending order: 1 when the first
/// is smaller, 0 when they are equal, -1 otherwise (NaN included).
KELVANE_EXPORT int compareDescending(const void* a, const void* b);

} // namespace kelvane
