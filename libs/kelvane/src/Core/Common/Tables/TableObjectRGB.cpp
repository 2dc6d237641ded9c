/*
 * Works on RGB tables, whose neutral axis is the diagonal of items with three equal indices.
 * Blending and extraction take that diagonal as a list of item numbers, which is empty unless the
 * table is a cube. Smoothing walks the diagonal by grid indices instead, so it also accepts
 * unequal sides.
 */
#include <kelvane/Core/Common/Tables/TableObjectRGB.h>

#include "NeutralAxis.h"
#include "TableGridHelpers.h"

#include <algorithm>

namespace kelvane {

TableObjectRGB::TableObjectRGB(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject3D(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassRGB;
}

TableObjectRGB::~TableObjectRGB() = default;

int TableObjectRGB::fillIdentity(const char* itemMask)
{
    // Each axis steps by its own size, so index 8 of 17 points gives 0.5 and the last index gives
    // 1.0.
    return neutralaxis::fillByAxes(*this, itemMask, 3,
        [this](int axis, int index) { return static_cast<double>(index) / (gridSize[axis] - 1); });
}

std::vector<int> TableObjectRGB::neutralItems() const
{
    std::vector<int> items;
    if (numDim != 3 || !gridSize || !tablegrid::isCube(*this))
        return items;
    const int s = gridSize[0];
    // One step along the diagonal advances all three indices: for s = 17 that is 289 + 17 + 1 =
    // 307 items, and i = 16 reaches 4912, the last of 4913.
    for (int i = 0; i < s; ++i)
        items.push_back(i * (s * s + s + 1));
    return items;
}

// Averages the diagonal items with their direct neighbours in place. The output kind selects the
// channels: the first three for Lab, only channel 3 for kind 6, and any other kind is refused. The
// table must hold doubles, since the values are reached through doubleData.
int TableObjectRGB::smoothNeutralAxis()
{
    int first = 0, count = 0;
    if (outputKind == kOutputKindLab) {
        count = 3;
    } else if (outputKind == 6) {
        first = 3;
        count = 1;
    } else {
        return kTableNotSupported;
    }
    double* values = doubleData();
    const int offsets[6][3]
        = { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 1, 0, 0 } };
    // The diagonal ends where the shortest axis does.
    const int smallest = std::min({ gridSize[0], gridSize[1], gridSize[2] });
    for (int i = 0; i < smallest; ++i) {
        const int diagonal[3] = { i, i, i };
        double* item = values + static_cast<long long>(indexOf(diagonal)) * numChannels;
        // The halvings are applied one after another, so the order of the offsets matters: with
        // six neighbours the item keeps 1/64 of its value, the first neighbour also contributes
        // 1/64 and the last one 1/2. The neighbours lie off the diagonal, so items smoothed
        // earlier do not feed into later ones.
        for (const auto& offset : offsets) {
            const int at[3] = { i + offset[0], i + offset[1], i + offset[2] };
            const int neighbour = indexOf(at);
            if (neighbour < 0)
                continue;
            const double* other = values + static_cast<long long>(neighbour) * numChannels;
            // The second bound protects tables that have fewer channels than the selected range.
            for (int c = first; c < first + count && c < numChannels; ++c)
                item[c] = 0.5 * item[c] + 0.5 * other[c];
        }
    }
    return QVL_SUCCESS;
}

int TableObjectRGB::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObjectRGB>(out, type, true);
}

int TableObjectRGB::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObjectRGB>(out, outKind, type, channels);
}

// In a cube the final item is also the end of the neutral diagonal, the same item as
// neutralItems().back().
int TableObjectRGB::setLast(const double* values)
{
    setItem(numItems - 1, values);
    return QVL_SUCCESS;
}

int TableObjectRGB::getLast(double* values) const
{
    getItem(numItems - 1, values);
    return QVL_SUCCESS;
}

int TableObjectRGB::blendNeutralAxis(const TableObject* curve, const char* itemMask, double percent)
{
    return neutralaxis::blend(*this, neutralItems(), curve, itemMask, percent);
}

int TableObjectRGB::extractNeutralAxis(std::unique_ptr<TableObject>& out) const
{
    return neutralaxis::extract(*this, neutralItems(), out);
}

} // namespace kelvane
