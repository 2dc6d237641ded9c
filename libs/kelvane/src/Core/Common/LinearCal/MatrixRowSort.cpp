#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/Interpolate/HeapSort.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

namespace kelvane {

namespace {

/// Rows being sorted, with the original row number of each.
struct RowBlock {
    std::vector<double>& values;
    int columns;
    std::vector<int>& originalRow;

    double key(int r, int k) const { return values[static_cast<std::size_t>(r) * columns + k]; }
};

/// The direction and the key columns of a sort: from `key` on in steps of
/// `step` up to and including `lastKey`.
struct SortKeys {
    int lastKey;
    int step;
    bool descending;
};

/// Heap-sorts rows r0 .. r1 on key column k, then each run of rows with
/// equal keys (exact comparison: NaN is never equal) on the next key column.
/// The heap sort is not stable, so equal keys may change their order.
void sortBlock(RowBlock rows, int r0, int r1, int k, SortKeys keys)
{
    const int n = r1 - r0 + 1;
    std::vector<double> keyValues(n);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        keyValues[i] = rows.key(r0 + i, k);
    std::iota(order.begin(), order.end(), 0);
    (keys.descending ? heapSortDescending : heapSortAscending)(n, keyValues.data(), order.data());

    const std::size_t width = static_cast<std::size_t>(rows.columns);
    const std::vector<double> before(rows.values.begin() + r0 * width,
        rows.values.begin() + (static_cast<std::size_t>(r1) + 1) * width);
    const std::vector<int> originalBefore(
        rows.originalRow.begin() + r0, rows.originalRow.begin() + r1 + 1);
    for (int i = 0; i < n; ++i) {
        std::copy_n(before.begin() + order[i] * width, width,
            rows.values.begin() + (static_cast<std::size_t>(r0) + i) * width);
        rows.originalRow[r0 + i] = originalBefore[order[i]];
    }

    if (k == keys.lastKey)
        return;
    for (int first = r0; first <= r1;) {
        int last = first;
        while (last < r1 && rows.key(last + 1, k) == rows.key(first, k))
            ++last;
        if (last > first)
            sortBlock(rows, first, last, k + keys.step, keys);
        first = last + 1;
    }
}

} // namespace

void cMatrixDC::sortRows(
    cMatrixDC& result, bool fromLastColumn, cDataCollectionInt& indices, bool descending) const
{
    if (m_numItems <= 1) {
        result = *this;
        return;
    }
    const std::size_t count = static_cast<std::size_t>(m_numItems) * m_itemSize;
    std::vector<double> values(m_data.get(), m_data.get() + count);
    std::vector<int> originalRow(m_numItems);
    std::iota(originalRow.begin(), originalRow.end(), 0);
    if (m_itemSize > 0) {
        const SortKeys keys = fromLastColumn ? SortKeys { 0, -1, descending }
                                             : SortKeys { m_itemSize - 1, 1, descending };
        sortBlock({ values, m_itemSize, originalRow }, 0, m_numItems - 1,
            fromLastColumn ? m_itemSize - 1 : 0, keys);
    }

    if (indices.resize(m_numItems, 1) != 0)
        throw std::bad_alloc();
    std::copy(originalRow.begin(), originalRow.end(), indices.data());
    result.resizeAndCopy(m_numItems, m_itemSize, values.data());
    result.setColorSpace(getDescription());
}

} // namespace kelvane
