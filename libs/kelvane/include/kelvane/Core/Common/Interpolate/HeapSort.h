#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// Heap sorts of `n` values in place that apply every move to the companion
/// `indices` array as well (start it as 0 .. n - 1 to learn where each value
/// came from). Not stable. Fewer than two values are left as they are.
KELVANE_EXPORT void heapSortAscending(int n, double* values, int* indices);
KELVANE_EXPORT void heapSortDescending(int n, double* values, int* indices);

} // namespace kelvane
