// Piecewise cubic Hermite evaluation of tables: the axes are collapsed one
// after the other, from the last to the first, each by shape-preserving cubic
// interpolation along its grid lines.

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>
#include <kelvane/Core/Common/Tables/TableObject.h>

#include <algorithm>
#include <new>
#include <vector>

namespace kelvane {

namespace {

// Spaces the knots evenly from 0 to 1 with both ends included, so a count of 3 gives 0, 0.5 and 1.
// The count must be at least 2, since 1 would divide by zero; evaluatePchip rejects smaller axes
// before it calls this.
std::vector<double> equallySpacedKnots(int count)
{
    std::vector<double> knots(count);
    for (int i = 0; i < count; ++i)
        knots[i] = static_cast<double>(i) / (count - 1);
    return knots;
}

} // namespace

// Each row of in holds one coordinate per axis, measured on the same 0 to 1 scale as the knots,
// and fills the row of out with the same index. A missing grid or an axis of fewer than two points
// returns kTableFailure before out is resized.
int TableObject::evaluatePchip(const cDataCollection& in, cDataCollection& out) const
{
    if (!gridSize)
        return kTableFailure;
    const double* values = doubleData();
    for (int k = 0; k < numDim; ++k)
        if (gridSize[k] < 2)
            return kTableFailure;
    try {
        std::vector<std::vector<double>> knots;
        for (int k = 0; k < numDim; ++k)
            knots.push_back(equallySpacedKnots(gridSize[k]));
        const int lastSize = gridSize[numDim - 1];
        // The last axis varies fastest, so one grid line is a contiguous run of lastSize points
        // with their channels side by side. A 3 x 4 x 5 grid of 60 items with 2 channels has 12
        // lines of 10 values.
        const int lineValues = lastSize * numChannels;
        const int lines = numItems / lastSize;

        // Slopes along every grid line of the last axis, shared by all points.
        std::vector<double> slopes(static_cast<std::size_t>(numItems) * numChannels);
        for (int line = 0; line < lines; ++line)
            if (pchipDerivativesMultiChannel(lastSize, knots.back().data(),
                    values + static_cast<std::size_t>(line) * lineValues,
                    slopes.data() + static_cast<std::size_t>(line) * lineValues, numChannels)
                != 0)
                return kTableFailure;

        out.resize(in.getNumItems(), numChannels);
        std::vector<double> current, next, lineSlopes;
        for (int row = 0; row < in.getNumItems(); ++row) {
            const double* point = in.getItem(row);
            // The swaps below can leave the shorter buffer in current, so its size is restored for
            // every row.
            current.resize(static_cast<std::size_t>(lines) * numChannels);
            for (int line = 0; line < lines; ++line)
                pchipEvaluateMultiChannel(lastSize, knots.back().data(),
                    values + static_cast<std::size_t>(line) * lineValues,
                    slopes.data() + static_cast<std::size_t>(line) * lineValues, 1,
                    &point[numDim - 1],
                    current.data() + static_cast<std::size_t>(line) * numChannels, numChannels);
            int remaining = lines;
            // Each pass removes one axis. In the 3 x 4 x 5 example the 12 values per channel
            // become 3 after axis 1 and 1 after axis 0.
            for (int k = numDim - 2; k >= 0; --k) {
                const int size = gridSize[k];
                const int groups = remaining / size;
                const int groupValues = size * numChannels;
                next.resize(static_cast<std::size_t>(groups) * numChannels);
                lineSlopes.resize(groupValues);
                for (int group = 0; group < groups; ++group) {
                    const double* f
                        = current.data() + static_cast<std::size_t>(group) * groupValues;
                    // These slopes cannot be shared between rows as those of the last axis are,
                    // because f already depends on the point's later coordinates.
                    pchipDerivativesMultiChannel(
                        size, knots[k].data(), f, lineSlopes.data(), numChannels);
                    pchipEvaluateMultiChannel(size, knots[k].data(), f, lineSlopes.data(), 1,
                        &point[k], next.data() + static_cast<std::size_t>(group) * numChannels,
                        numChannels);
                }
                // Swapping makes the collapsed values the input of the next axis without copying
                // them, and keeps both allocations for reuse.
                current.swap(next);
                remaining = groups;
            }
            // One value per channel is left here. A table with a single axis skips the loop above,
            // since its one line was already evaluated into current.
            std::copy_n(current.data(), numChannels, out.getItem(row));
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

} // namespace kelvane
