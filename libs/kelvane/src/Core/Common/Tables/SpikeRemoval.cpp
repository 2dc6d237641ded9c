/*
 * Replaces isolated outliers in a Double table by medians of their neighbours. For each selected
 * item the up to 3^dims surrounding points that lie in the grid are collected per channel, both as
 * a whole block and as planes through the item. The block medians decide whether the item is a
 * spike, and the face rule decides which median it takes. The lists are reused from item to item,
 * so they must be emptied before each collection.
 */
#include "SpikeRemoval.h"

#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/Tables/TableObject.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace kelvane::spikeremoval {

namespace {

/// The median of `values` as the library takes it: element n / 2 of the
/// list sorted in descending order.
double medianOf(std::vector<double>& values)
{
    // Sorts the caller's list in place. With an even count the lower middle value is taken: of 8
    // values, element 4 is the fifth largest.
    std::qsort(values.data(), values.size(), sizeof(double), compareDescending);
    return values[values.size() / 2];
}

} // namespace

int run(TableObject& table, double threshold, const char* itemMask, FaceRule rule)
{
    const int dims = table.getNumDim();
    const int channels = table.getNumChannels();
    const int items = table.getNumItems();
    double* values = table.doubleData();
    try {
        const std::vector<double> source(
            values, values + static_cast<std::size_t>(items) * channels);
        std::vector<long long> strides(dims);
        long long stride = 1;
        for (int k = dims - 1; k >= 0; --k) {
            strides[k] = stride;
            stride *= table.getGridSize(k);
        }
        int offsetCount = 1;
        for (int k = 0; k < dims; ++k)
            offsetCount *= 3;

        // Per channel: the block, then the planes with offset 0 on axis 0, 1, 2.
        std::vector<std::vector<double>> block(channels), planes(channels * 3);
        std::vector<double> medians(channels);
        std::vector<int> indices(dims), offset(dims);
        for (int item = 0; item < items; ++item) {
            if (itemMask && itemMask[item] == 0)
                continue;
            table.itemIndices(item, indices.data());
            for (auto& list : block)
                list.clear();
            for (auto& list : planes)
                list.clear();
            // The base-3 digits of e are the offsets plus 1, last axis lowest: with three axes, e
            // = 5 is (-1, 0, 1) and e = 13 is the item itself.
            for (int e = 0; e < offsetCount; ++e) {
                int rest = e;
                long long neighbour = item;
                bool inside = true;
                for (int k = dims - 1; k >= 0; --k) {
                    offset[k] = rest % 3 - 1;
                    rest /= 3;
                    const int j = indices[k] + offset[k];
                    inside = inside && j >= 0 && j < table.getGridSize(k);
                    // May point outside the storage or into another row until `inside` has been
                    // checked, so it must not be used for reading before that.
                    neighbour += offset[k] * strides[k];
                }
                if (!inside)
                    continue;
                for (int c = 0; c < channels; ++c) {
                    const double value = source[neighbour * channels + c];
                    block[c].push_back(value);
                    for (int axis = 0; axis < 3 && axis < dims; ++axis)
                        if (offset[axis] == 0)
                            planes[c * 3 + axis].push_back(value);
                }
            }
            // One channel beyond the threshold makes the whole item a spike, and its other
            // channels are replaced with it. A difference equal to the threshold does not count.
            // The block holds at least the item itself, so the median has a value to take.
            bool spike = false;
            for (int c = 0; c < channels; ++c) {
                medians[c] = medianOf(block[c]);
                spike = spike || std::fabs(source[item * channels + c] - medians[c]) > threshold;
            }
            if (!spike)
                continue;
            double* target = values + static_cast<std::size_t>(item) * channels;
            if (rule == FaceRule::BlockEverywhere) {
                std::copy(medians.begin(), medians.end(), target);
                continue;
            }
            // The lists of channel 0 answer for all channels, as each channel collects the same
            // neighbours. On a face of axis 0 the plane of axis 0 keeps its 9 points while the
            // other two drop to 6. On an edge or corner none has 9, and the item stays.
            bool complete[3];
            for (int axis = 0; axis < 3; ++axis)
                complete[axis] = planes[axis].size() == 9;
            if (complete[0] && complete[1] && complete[2]) {
                std::copy(medians.begin(), medians.end(), target);
                continue;
            }
            for (int axis = 0; axis < 3; ++axis) {
                if (!complete[axis])
                    continue;
                for (int c = 0; c < channels; ++c)
                    target[c] = medianOf(planes[c * 3 + axis]);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

} // namespace kelvane::spikeremoval
