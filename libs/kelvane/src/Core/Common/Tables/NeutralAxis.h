#pragma once

// The neutral-axis operations of the Lab and RGB tables, given the item
// index of the neutral item of every level (bottom first).

#include <memory>
#include <vector>

namespace kelvane {
class TableObject;
}

namespace kelvane::neutralaxis {

/// Every selected neutral item becomes percent % of itself plus the rest of
/// the curve's item of its level. 0, 2, 7 (empty axis or a curve of another
/// length) or 21 (no curve).
int blend(TableObject& table, const std::vector<int>& neutralItems, const TableObject* curve,
    const char* itemMask, double percent);

/// A new one-axis table (input kind 13) of the neutral items. 0, 2 or 7.
int extract(const TableObject& table, const std::vector<int>& neutralItems,
    std::unique_ptr<TableObject>& out);

/// Stores every channel of the item's first `count` values computed by
/// `valueOfAxis(axis, index)` from its grid indices, keeping further channels.
template <class AxisValue>
int fillByAxes(TableObject& table, const char* itemMask, int count, AxisValue valueOfAxis);

} // namespace kelvane::neutralaxis

#include <kelvane/Core/Common/Tables/TableObject.h>

namespace kelvane::neutralaxis {

template <class AxisValue>
int fillByAxes(TableObject& table, const char* itemMask, int count, AxisValue valueOfAxis)
{
    std::vector<double> values(table.getNumChannels());
    std::vector<int> indices(table.getNumDim());
    const int filled = std::min(count, table.getNumChannels());
    for (int item = 0; item < table.getNumItems(); ++item) {
        if (itemMask && itemMask[item] == 0)
            continue;
        table.getItem(item, values.data());
        table.itemIndices(item, indices.data());
        for (int k = 0; k < filled; ++k)
            values[k] = valueOfAxis(k, indices[k]);
        table.setItem(item, values.data());
    }
    return QVL_SUCCESS;
}

} // namespace kelvane::neutralaxis
