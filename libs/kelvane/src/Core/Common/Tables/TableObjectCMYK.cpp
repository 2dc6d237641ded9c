/*
 * Fills CMYK tables with their identity and writes or reads an owner mark in chosen items.
 * Embedding and reading build their seed and carrier lists through the same helper, so both
 * address the same items in the same order. The entry treated as last is item 0 here, not the end
 * of the table.
 */
#include <kelvane/Core/Common/Tables/TableObjectCMYK.h>

#include "NeutralAxis.h"
#include "OwnerMark.h"

namespace kelvane {

namespace {

/// The first S0 items seed the key; four lines along axis 2 at the far
/// corner of the (C, M) plane carry the mark.
void markCmykItems(const TableObject& table, std::vector<int>& seeds, std::vector<int>& carriers)
{
    const int s0 = table.getGridSize(0), s1 = table.getGridSize(1);
    const int s2 = table.getGridSize(2), s3 = table.getGridSize(3);
    for (int item = 0; item < s0; ++item)
        seeds.push_back(item);
    // These are the two highest points on axis 0 combined with the two highest on axis 1, so both
    // axes need at least two points. The order of the corners fixes the order of the carriers.
    const int corners[4][2]
        = { { s0 - 1, s1 - 1 }, { s0 - 2, s1 - 1 }, { s0 - 1, s1 - 2 }, { s0 - 2, s1 - 2 } };
    for (const auto& corner : corners)
        for (int l = 0; l < s2; ++l) {
            const int indices[4] = { corner[0], corner[1], l, s3 - 2 };
            carriers.push_back(table.indexOf(indices));
        }
}

} // namespace

TableObjectCMYK::TableObjectCMYK(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject4D(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassCMYK;
}

TableObjectCMYK::~TableObjectCMYK() = default;

// K ends at 1.0 only if axes 2 and 3 have equally many points: with 9 on axis 2 and 5 on axis 3,
// its last index gives 4 / 8 = 0.5. The axes that supply a step need more than one point.
int TableObjectCMYK::fillIdentity(const char* itemMask)
{
    // K takes its step from the size of axis 2, as the stored tables do.
    return neutralaxis::fillByAxes(*this, itemMask, 4, [this](int axis, int index) {
        return static_cast<double>(index) / (gridSize[axis == 3 ? 2 : axis] - 1);
    });
}

void TableObjectCMYK::embedMark()
{
    // A single point on axis 1 or 3 would turn s1 - 2 or s3 - 2 into index -1, so such tables are
    // skipped without a message.
    if (numDim != 4 || !ownermark::canCarry(*this) || gridSize[1] < 2 || gridSize[3] < 2)
        return;
    std::vector<int> seeds, carriers;
    markCmykItems(*this, seeds, carriers);
    ownermark::embed(*this, seeds, carriers);
}

void TableObjectCMYK::readMark(char* mark)
{
    // The conditions must stay the same as in embedMark. If they fail, the caller's mark buffer is
    // not written.
    if (numDim != 4 || !ownermark::canCarry(*this) || gridSize[1] < 2 || gridSize[3] < 2)
        return;
    std::vector<int> seeds, carriers;
    markCmykItems(*this, seeds, carriers);
    ownermark::read(*this, seeds, carriers, mark);
}

int TableObjectCMYK::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObjectCMYK>(out, type, true);
}

int TableObjectCMYK::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObjectCMYK>(out, outKind, type, channels);
}

int TableObjectCMYK::setLast(const double* values)
{
    setItem(0, values);
    return QVL_SUCCESS;
}

int TableObjectCMYK::getLast(double* values) const
{
    getItem(0, values);
    return QVL_SUCCESS;
}

} // namespace kelvane
