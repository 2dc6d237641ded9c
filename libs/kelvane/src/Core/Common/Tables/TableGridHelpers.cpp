/*
 * Walks the grid as a flat run of items whose last axis varies fastest, whatever the axis count.
 * Resampling goes through the tables' own interpolate and setItem, so it handles colour values,
 * while the neighbour mean reads raw stored numbers straight from storage.
 */
#include "TableGridHelpers.h"

#include "TableEncoding.h"

#include <kelvane/Core/Common/Tables/TableObject.h>

#include <algorithm>
#include <vector>

namespace kelvane::tablegrid {

void resampleInto(const TableObject& source, TableObject& other, bool reverseAxes)
{
    const int dims = other.getNumDim();
    std::vector<int> indices(dims);
    std::vector<double> point(dims);
    // Sized for the wider table, because source writes its own channel count and other reads its
    // own.
    std::vector<double> values(std::max(source.getNumChannels(), other.getNumChannels()));
    for (int item = 0; item < other.getNumItems(); ++item) {
        other.itemIndices(item, indices.data());
        for (int k = 0; k < dims; ++k) {
            const double u = static_cast<double>(indices[k]) / (other.getGridSize(k) - 1);
            point[reverseAxes ? dims - 1 - k : k] = u;
        }
        source.interpolate(point.data(), values.data());
        other.setItem(item, values.data());
    }
}

double localMeanOfFaceNeighbours(const TableObject& table, int index)
{
    const int ntype = table.getElementType();
    if (ntype < UCharType || ntype > DoubleType)
        return 0.0;
    const int dims = table.getNumDim();
    std::vector<int> indices(dims);
    table.itemIndices(index, indices.data());
    const unsigned char* storage = table.rawData();
    double sum = tableencoding::readElement(storage, ntype, index);
    int count = 1;
    long long stride = 1;
    // From the last axis backwards, stride is the item distance of one step. In a 3 by 4 grid,
    // item 5 has neighbours 4 and 6, then 1 and 9, so five elements are averaged.
    for (int k = dims - 1; k >= 0; --k) {
        if (indices[k] > 0) {
            sum += tableencoding::readElement(storage, ntype, index - stride);
            ++count;
        }
        if (indices[k] + 1 < table.getGridSize(k)) {
            sum += tableencoding::readElement(storage, ntype, index + stride);
            ++count;
        }
        stride *= table.getGridSize(k);
    }
    return sum / count;
}

bool isCube(const TableObject& table)
{
    for (int k = 1; k < table.getNumDim(); ++k)
        if (table.getGridSize(k) != table.getGridSize(0))
            return false;
    return true;
}

} // namespace kelvane::tablegrid
