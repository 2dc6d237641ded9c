/*
 * Mixes a one-axis curve into the neutral items of a table, or copies those items out into such a
 * curve. Both functions take the list that maps a level to its item index, and the position in
 * that list is also the item index in the curve, so the two must agree in length and order. The
 * work passes through double buffers by `getItem` and `setItem`, one level at a time.
 */
#include "NeutralAxis.h"

#include <kelvane/Core/Common/Tables/TableObject1D.h>

#include <new>

namespace kelvane::neutralaxis {

int blend(TableObject& table, const std::vector<int>& neutralItems, const TableObject* curve,
    const char* itemMask, double percent)
{
    if (neutralItems.empty())
        return kTableWrongShape;
    if (!curve)
        return kTableMissingArgument;
    // The level indexes the curve directly, so its axis needs exactly one point per neutral item.
    if (curve->getNumItems() < 1 || curve->getGridSize(0) != static_cast<int>(neutralItems.size()))
        return kTableWrongShape;
    // `percent` is the share the table keeps: at 25, w is 0.25, and an own value of 80 with a
    // curve value of 40 gives 20 + 30 = 50.
    const double w = percent * 0.01;
    try {
        std::vector<double> fromCurve(std::max(table.getNumChannels(), curve->getNumChannels()));
        std::vector<double> own(table.getNumChannels());
        for (int level = 0; level < static_cast<int>(neutralItems.size()); ++level) {
            const int item = neutralItems[level];
            if (itemMask && itemMask[item] == 0)
                continue;
            curve->getItem(level, fromCurve.data());
            table.getItem(item, own.data());
            for (int c = 0; c < table.getNumChannels(); ++c)
                own[c] = w * own[c] + (1.0 - w) * fromCurve[c];
            table.setItem(item, own.data());
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

int extract(const TableObject& table, const std::vector<int>& neutralItems,
    std::unique_ptr<TableObject>& out)
{
    if (neutralItems.empty())
        return kTableWrongShape;
    try {
        const int levels = static_cast<int>(neutralItems.size());
        auto curve = std::make_unique<TableObject1D>(table.getOutputKind(), kInputKindOther,
            table.getElementType(), table.getNumChannels(), 1, &levels);
        std::vector<double> values(table.getNumChannels());
        for (int level = 0; level < levels; ++level) {
            table.getItem(neutralItems[level], values.data());
            curve->setItem(level, values.data());
        }
        // Handed over only once complete, so a failed allocation above leaves `out` as it was.
        out = std::move(curve);
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

} // namespace kelvane::neutralaxis
