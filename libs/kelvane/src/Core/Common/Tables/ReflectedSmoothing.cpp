/*
 * Smooths a table by convolving a padded double copy of it with a Gaussian kernel held per
 * channel. The kernel is built first, then the copy is filled from the inside outwards, and last
 * the selected items are computed from the copy and written to the table. Since the sums read the
 * copy alone, items already written do not influence later ones. Items the mask leaves out are not
 * changed but still count as neighbours.
 */
#include "ReflectedSmoothing.h"

#include "GaussianFilter.h"

#include <kelvane/Core/Common/Tables/TableObject.h>

#include <cmath>
#include <new>
#include <vector>

namespace kelvane::reflectedsmoothing {

namespace {

/// A grid of `dims` axes in storage order, axis 0 slowest.
struct Grid {
    int dims = 0;
    std::vector<int> sizes;
    std::vector<long long> strides;

    explicit Grid(std::vector<int> axisSizes)
        : dims(static_cast<int>(axisSizes.size()))
        , sizes(std::move(axisSizes))
        , strides(dims)
    {
        // The last axis varies fastest: sizes 3, 4, 5 give strides 20, 5, 1, and `indicesOf`
        // splits index 33 into 1, 2, 3.
        long long stride = 1;
        for (int k = dims - 1; k >= 0; --k) {
            strides[k] = stride;
            stride *= sizes[k];
        }
    }
    long long count() const { return strides[0] * sizes[0]; }
    void indicesOf(long long index, int* indices) const
    {
        for (int k = 0; k < dims; ++k) {
            indices[k] = static_cast<int>(index / strides[k]);
            index %= strides[k];
        }
    }
};

} // namespace

int run(TableObject& table, double amount, const double* channelSigma, const char* itemMask,
    const double* axisWeight, double blend)
{
    const int dims = table.getNumDim();
    const int channels = table.getNumChannels();
    const int width = gaussianfilter::fullWidth(table.getGridSize(0), amount);
    // The full width is at least 3, so h is at least 1 and the division by h² below is defined.
    const int h = (width - 1) / 2;
    std::vector<int> tableSizes(dims), paddedSizes(dims), kernelSizes(dims, width);
    for (int k = 0; k < dims; ++k) {
        // The farthest padded point lies h steps beyond a face and is mirrored h steps inside it,
        // so an axis needs at least h + 1 points: h = 2 needs 3.
        tableSizes[k] = table.getGridSize(k);
        // The mirror of a padded point must lie inside the grid.
        if (h > tableSizes[k] - 1)
            return kTableIndexOutside;
        paddedSizes[k] = tableSizes[k] + 2 * h;
    }
    try {
        const Grid grid(tableSizes), padded(paddedSizes), kernelGrid(kernelSizes);
        std::vector<int> indices(dims);

        // Kernel, one weight per offset and channel, each channel summing to 1.
        std::vector<double> kernel(kernelGrid.count() * channels);
        for (int c = 0; c < channels; ++c) {
            double sum = 0.0;
            for (long long e = 0; e < kernelGrid.count(); ++e) {
                kernelGrid.indicesOf(e, indices.data());
                double r = 0.0;
                for (int k = 0; k < dims; ++k) {
                    const double d = indices[k] - h;
                    r += (axisWeight ? axisWeight[k] : 1.0) * d * d;
                }
                // With h = 2 and a spread of 1, an offset of 2 steps on one axis of weight 1 has r
                // = 4 and weighs exp(-2), about 0.135 of the centre. A spread of 0 or less keeps
                // only entries with r = 0: the centre, plus offsets along axes whose weight is 0.
                // At least the centre has weight 1, so the sum is not 0.
                const double weight = channelSigma[c] > 0.0
                    ? std::exp(-2.0 * r / (static_cast<double>(h) * h * channelSigma[c]))
                    : (r == 0.0 ? 1.0 : 0.0);
                kernel[e * channels + c] = weight;
                sum += weight;
            }
            for (long long e = 0; e < kernelGrid.count(); ++e)
                kernel[e * channels + c] /= sum;
        }

        // Padded table, filled in passes by the number of coordinates outside
        // the grid, so that every reflected point reads complete points.
        std::vector<double> values(padded.count() * channels);
        for (int pass = 0; pass <= dims; ++pass) {
            for (long long p = 0; p < padded.count(); ++p) {
                padded.indicesOf(p, indices.data());
                int outside = 0, firstOutside = -1;
                for (int k = 0; k < dims; ++k) {
                    // Padded indices start h points before the grid, so t is the table's own
                    // index, negative or past the end in the margin.
                    const int t = indices[k] - h;
                    if (t < 0 || t >= tableSizes[k]) {
                        if (firstOutside < 0)
                            firstOutside = k;
                        ++outside;
                    }
                }
                if (outside != pass)
                    continue;
                double* target = values.data() + p * channels;
                if (pass == 0) {
                    long long item = 0;
                    for (int k = 0; k < dims; ++k)
                        item += (indices[k] - h) * grid.strides[k];
                    table.getItem(static_cast<int>(item), target);
                    continue;
                }
                // Only the first outside axis is reflected here. The face and mirror points lie
                // inside on that axis and share the other coordinates, so they have one outside
                // coordinate fewer and were filled in the previous pass.
                const int k = firstOutside;
                const int s = tableSizes[k];
                const int t = indices[k] - h;
                const int face = t < 0 ? 0 : s - 1;
                // On an axis of 5 points, t = 6 has its face at 4 and its mirror at 2. A ramp of
                // 10 per step then continues as 2 x 40 - 20 = 60.
                const int mirror = t < 0 ? -t : 2 * (s - 1) - t;
                const double* atFace
                    = values.data() + (p + (face - t) * padded.strides[k]) * channels;
                const double* atMirror
                    = values.data() + (p + (mirror - t) * padded.strides[k]) * channels;
                for (int c = 0; c < channels; ++c)
                    target[c] = 2.0 * atFace[c] - atMirror[c];
            }
        }

        // Offsets of the kernel entries in the padded table.
        std::vector<long long> kernelOffsets(kernelGrid.count());
        for (long long e = 0; e < kernelGrid.count(); ++e) {
            kernelGrid.indicesOf(e, indices.data());
            long long offset = 0;
            // Offsets may be negative. Added to a centre that lies h points inside every padded
            // face, they stay within the copy.
            for (int k = 0; k < dims; ++k)
                offset += (indices[k] - h) * padded.strides[k];
            kernelOffsets[e] = offset;
        }

        // The last buffers this function allocates itself, made before the first item is written.
        std::vector<double> current(channels), result(channels);
        for (long long item = 0; item < grid.count(); ++item) {
            if (itemMask && itemMask[item] == 0)
                continue;
            grid.indicesOf(item, indices.data());
            long long centre = 0;
            for (int k = 0; k < dims; ++k)
                centre += (indices[k] + h) * padded.strides[k];
            table.getItem(static_cast<int>(item), current.data());
            for (int c = 0; c < channels; ++c) {
                double sum = 0.0, weights = 0.0;
                for (long long e = 0; e < kernelGrid.count(); ++e) {
                    const double weight = kernel[e * channels + c];
                    sum += weight * values[(centre + kernelOffsets[e]) * channels + c];
                    weights += weight;
                }
                // A blend of 0.5 with a mean of 12 and an own value of 10 stores 11. A blend of 0
                // puts back the item's own value.
                result[c] = blend * sum / weights + (1.0 - blend) * current[c];
            }
            table.setItem(static_cast<int>(item), result.data());
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

} // namespace kelvane::reflectedsmoothing
