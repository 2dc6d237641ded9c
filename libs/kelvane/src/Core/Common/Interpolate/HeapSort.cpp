#include <kelvane/Core/Common/Interpolate/HeapSort.h>

namespace kelvane {

namespace {

/// The heap sort both orders share; `sinks(v, w)` tells whether value v
/// belongs below w in the heap (smaller for ascending, larger for
/// descending), which also decides the preferred child.
template <class Sinks> void heapSort(int n, double* values, int* indices, Sinks sinks)
{
    if (n < 2)
        return;
    int l = n / 2;
    int r = n - 1;
    for (;;) {
        double v;
        int k;
        if (l > 0) {
            --l;
            v = values[l];
            k = indices[l];
        } else {
            v = values[r];
            k = indices[r];
            values[r] = values[0];
            indices[r] = indices[0];
            if (--r == 0) {
                values[0] = v;
                indices[0] = k;
                return;
            }
        }
        int i = l;
        int j = 2 * l + 1;
        while (j <= r) {
            if (j < r && sinks(values[j], values[j + 1]))
                ++j;
            if (!sinks(v, values[j]))
                break;
            values[i] = values[j];
            indices[i] = indices[j];
            i = j;
            j = 2 * j + 1;
        }
        values[i] = v;
        indices[i] = k;
    }
}

} // namespace

void heapSortAscending(int n, double* values, int* indices)
{
    heapSort(n, values, indices, [](double v, double w) { return v < w; });
}

void heapSortDescending(int n, double* values, int* indices)
{
    heapSort(n, values, indices, [](double v, double w) { return v > w; });
}

} // namespace kelvane
