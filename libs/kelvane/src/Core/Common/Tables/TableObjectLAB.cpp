/*
 * Handles Lab tables, whose neutral axis is the column of items at the centre of the (a, b) plane.
 * That column exists only if both chroma axes have an odd number of points, and the first, last,
 * blend and extract operations all get their items from one list of it. The owner mark uses its
 * own seed and carrier lists, built alike for embedding and reading.
 */
#include <kelvane/Core/Common/Tables/TableObjectLAB.h>

#include "NeutralAxis.h"
#include "OwnerMark.h"

namespace kelvane {

TableObjectLAB::TableObjectLAB(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject3D(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassLab;
}

TableObjectLAB::~TableObjectLAB() = default;

int TableObjectLAB::fillIdentity(const char* itemMask)
{
    // a and b both take their step from the size of axis 2, as the stored
    // tables do.
    return neutralaxis::fillByAxes(*this, itemMask, 3, [this](int axis, int index) {
        if (axis == 0)
            return index * 100.0 / (gridSize[0] - 1);
        // With 17 points on axis 2 the step is 16: index 0 gives -128, index 8 gives 0 and index
        // 16 gives 128.
        return index * 256.0 / (gridSize[2] - 1) - 128.0;
    });
}

bool TableObjectLAB::hasNeutralAxis() const
{
    // The product is odd only if both sizes are odd, which is what puts a grid point exactly in
    // the middle of the plane.
    return numDim == 3 && gridSize && (gridSize[1] * gridSize[2]) % 2 == 1;
}

std::vector<int> TableObjectLAB::neutralItems() const
{
    std::vector<int> items;
    if (!hasNeutralAxis())
        return items;
    const int plane = gridSize[1] * gridSize[2];
    // For a 17 x 17 plane the offset is (289 - 1) / 2 = 144 = 8 * 17 + 8, the item at a = b = 8.
    // The list runs in ascending L, so its front and back are the two ends of the axis.
    for (int l = 0; l < gridSize[0]; ++l)
        items.push_back(l * plane + (plane - 1) / 2);
    return items;
}

void TableObjectLAB::markItems(std::vector<int>& seeds, std::vector<int>& carriers) const
{
    // The neutral axis seeds the key; four lines along L at the corners of
    // the (a, b) plane carry the mark.
    const int s1 = gridSize[1], s2 = gridSize[2];
    // Unlike neutralItems, this also works for even sizes, where size / 2 picks the point just
    // above the middle.
    for (int l = 0; l < gridSize[0]; ++l) {
        const int indices[3] = { l, s1 / 2, s2 / 2 };
        seeds.push_back(indexOf(indices));
    }
    const int corners[4][2] = { { 0, 0 }, { s1 - 1, s2 - 1 }, { s1 - 1, 0 }, { 0, s2 - 1 } };
    for (const auto& corner : corners)
        for (int l = 0; l + 3 < gridSize[0]; ++l) {
            const int indices[3] = { l, corner[0], corner[1] };
            carriers.push_back(indexOf(indices));
        }
}

void TableObjectLAB::embedMark()
{
    if (numDim != 3 || !ownermark::canCarry(*this))
        return;
    std::vector<int> seeds, carriers;
    markItems(seeds, carriers);
    ownermark::embed(*this, seeds, carriers);
}

void TableObjectLAB::readMark(char* mark)
{
    if (numDim != 3 || !ownermark::canCarry(*this))
        return;
    std::vector<int> seeds, carriers;
    // The lists must match those used by embedMark in content and order, or other items would be
    // read.
    markItems(seeds, carriers);
    ownermark::read(*this, seeds, carriers, mark);
}

int TableObjectLAB::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObjectLAB>(out, type, true);
}

int TableObjectLAB::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObjectLAB>(out, outKind, type, channels);
}

int TableObjectLAB::setLast(const double* values)
{
    // Without a neutral axis the list is empty, and back() or front() on an empty vector is
    // undefined; the four accessors therefore test first.
    if (!hasNeutralAxis())
        return kTableWrongShape;
    setItem(neutralItems().back(), values);
    return QVL_SUCCESS;
}

int TableObjectLAB::getLast(double* values) const
{
    if (!hasNeutralAxis())
        return kTableWrongShape;
    getItem(neutralItems().back(), values);
    return QVL_SUCCESS;
}

int TableObjectLAB::setFirst(const double* values)
{
    if (!hasNeutralAxis())
        return kTableWrongShape;
    setItem(neutralItems().front(), values);
    return QVL_SUCCESS;
}

int TableObjectLAB::getFirst(double* values) const
{
    if (!hasNeutralAxis())
        return kTableWrongShape;
    getItem(neutralItems().front(), values);
    return QVL_SUCCESS;
}

// The item list is empty for tables without a neutral axis; that case is left to the blend.
int TableObjectLAB::blendNeutralAxis(const TableObject* curve, const char* itemMask, double percent)
{
    return neutralaxis::blend(*this, neutralItems(), curve, itemMask, percent);
}

int TableObjectLAB::extractNeutralAxis(std::unique_ptr<TableObject>& out) const
{
    return neutralaxis::extract(*this, neutralItems(), out);
}

} // namespace kelvane
