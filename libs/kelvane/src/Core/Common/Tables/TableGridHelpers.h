#pragma once

// Grid walks the one- to four-axis tables share.

namespace kelvane {
class TableObject;
}

namespace kelvane::tablegrid {

/// Every grid point of `other`, in its storage order, gets this table's
/// interpolated value at the point's coordinates (in reversed axis order
/// when `reverseAxes`), stored through `other`'s encoding.
void resampleInto(const TableObject& source, TableObject& other, bool reverseAxes);

/// Mean of the raw element at item `index` and of the elements of its
/// neighbours one step along each axis that lie inside the grid (for tables
/// of one channel, where item and element index agree).
double localMeanOfFaceNeighbours(const TableObject& table, int index);

/// Whether all axes have the size of axis 0.
bool isCube(const TableObject& table);

} // namespace kelvane::tablegrid
