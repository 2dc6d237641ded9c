/*
 * Filters the grid of a table with a Gaussian kernel, either smoothing it or pulling outlying
 * values towards the mean of their neighbours. filter builds the kernel, run picks the precision
 * from the element type, and runTyped prepares a frame that the workers share for reading. Each
 * worker then takes its own planes along axis 2. Items are computed from a copy of the old values
 * and written straight into the table, so the result does not depend on the order in which items
 * are visited.
 */
#include "GaussianFilter.h"

#include "Core/Common/Assorted/WorkerSlices.h"

#include <kelvane/Core/Common/Tables/TableObject.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace kelvane::gaussianfilter {

// The width is made odd so that the kernel has a centre, and is at least 3 so that it has
// neighbours: size 33 with factor 0.25 gives 8.25, cut to 8 and raised to 9.
int fullWidth(int size0, double factor)
{
    int width = static_cast<int>(size0 * factor);
    if (width % 2 == 0)
        ++width;
    return std::max(width, 3);
}

// Needs an odd width of at least 3, since the half width is a divisor in the exponent. The kernel
// has width to the power of dims entries and is the same along each axis, which lets the masses
// measured on axis 0 serve all axes and both sides.
Kernel buildKernel(int dims, int width, double sigma, bool zeroCentre)
{
    Kernel kernel;
    kernel.dims = dims;
    kernel.width = width;
    kernel.halfWidth = (width - 1) / 2;
    const int h = kernel.halfWidth;
    int count = 1;
    for (int k = 0; k < dims; ++k)
        count *= width;
    kernel.entries.resize(count);
    double sum = 0.0;
    for (int e = 0; e < count; ++e) {
        int rest = e;
        double squared = 0.0;
        for (int k = 0; k < dims; ++k) {
            // Each base-width digit of e is the offset on one axis, shifted to run from -h to h.
            // The axis order does not matter here because only the squared distance is used.
            const int d = rest % width - h;
            rest /= width;
            squared += static_cast<double>(d) * d;
        }
        // With sigma 1, an entry h steps away along one axis weighs exp(-2), about 0.135, against
        // 1 at the centre.
        kernel.entries[e] = std::exp(-2.0 * squared / (static_cast<double>(h) * h * sigma));
    }
    // The count is odd, so count / 2 is the centre: entry 4 of 9. It must be cleared before the
    // sum is taken, or the entries would not add up to 1.
    if (zeroCentre)
        kernel.entries[count / 2] = 0.0;
    for (double entry : kernel.entries)
        sum += entry;
    for (double& entry : kernel.entries)
        entry /= sum;

    // Mass per offset of axis 0 (the slowest), then the cumulative masses.
    const int perPlane = count / width;
    std::vector<double> planeMass(width, 0.0);
    for (int e = 0; e < count; ++e)
        planeMass[e / perPlane] += kernel.entries[e];
    kernel.edgeMass.assign(h + 1, 0.0);
    double cumulative = 0.0;
    // edgeMass[h - n] is the mass of the n outermost planes on one side. For width 5, edgeMass[2]
    // is 0, edgeMass[1] is plane 0, and edgeMass[0] is planes 0 and 1, the whole side.
    for (int n = 1; n <= h; ++n) {
        cumulative += planeMass[n - 1];
        kernel.edgeMass[h - n] = cumulative;
    }
    kernel.sideMass = kernel.edgeMass[0];
    kernel.centreMass = planeMass[h];
    return kernel;
}

namespace {

/// The read-only frame every worker shares, in the precision of the table:
/// single-precision tables are filtered with single-precision kernel entries,
/// factors and sums.
template <class Real> struct Frame {
    TableObject& table;
    Real* target; ///< the table's storage
    const Settings& settings;
    // Neighbours are read from this copy because the table itself is being overwritten meanwhile.
    std::vector<Real> source; ///< the values before the filter
    std::vector<Real> entries;
    std::vector<Real> edgeMass;
    Real inverseSide;
    Real inverseCentre;
    int halfWidth;
    int width;
    std::vector<std::vector<int>> offsets; ///< per kernel entry, per axis
    int dims;
    int channels;
    // There is room for four axes at most.
    int sizes[4];
    long long itemStride[4];
};

/// Work arrays of one worker, allocated before any worker starts.
template <class Real> struct Scratch {
    // The factor for axis k and offset d is at k * width + d + halfWidth.
    std::vector<Real> factors; ///< per axis, per offset
    std::vector<Real> sums;
    std::vector<Real> result;
};

// Computes one item as a weighted mean of its neighbours, where a weight is the kernel entry times
// one edge factor per axis. Reads only the source copy and writes only this item's channels.
template <class Real>
void filterItem(
    const Frame<Real>& frame, const int* indices, long long item, Scratch<Real>& scratch)
{
    std::vector<Real>& factors = scratch.factors;
    std::vector<Real>& sums = scratch.sums;
    const int h = frame.halfWidth;
    const int w = frame.width;
    for (int k = 0; k < frame.dims; ++k) {
        Real below = 1, centre = 1, above = 1;
        const int i = indices[k];
        const int s = frame.sizes[k];
        // Only i planes remain below the item, so the side above is scaled down to the mass
        // edgeMass[h - i] and the centre plane is set to 1 minus twice that. At i = 0 the side
        // above gets factor 0, so the item is averaged only within its own plane; at i = h the
        // factors would be back at 1.
        if (i < h) {
            above = frame.edgeMass[h - i] * frame.inverseSide;
            centre = (1 - 2 * frame.edgeMass[h - i]) * frame.inverseCentre;
        }
        // The mirror case, with s - 1 - i planes left above. When both edges are within reach, the
        // centre factor set here replaces the one from the lower edge.
        if (i + h >= s) {
            below = frame.edgeMass[h - (s - 1 - i)] * frame.inverseSide;
            centre = (1 - 2 * frame.edgeMass[h - (s - 1 - i)]) * frame.inverseCentre;
        }
        for (int d = -h; d <= h; ++d)
            factors[k * w + d + h] = d < 0 ? below : (d == 0 ? centre : above);
    }
    std::fill(sums.begin(), sums.end(), Real(0));
    Real weightSum = 0;
    const int channels = frame.channels;
    for (std::size_t e = 0; e < frame.entries.size(); ++e) {
        const std::vector<int>& offset = frame.offsets[e];
        long long neighbour = item;
        Real weight = frame.entries[e];
        bool inside = true;
        for (int k = 0; k < frame.dims && inside; ++k) {
            const int j = indices[k] + offset[k];
            inside = j >= 0 && j < frame.sizes[k];
            neighbour += offset[k] * frame.itemStride[k];
            weight *= factors[k * w + offset[k] + h];
        }
        // The axis loop stops at the first axis that leaves the grid, so neighbour and weight are
        // incomplete here and must not be used.
        if (!inside)
            continue;
        weightSum += weight;
        const Real* values = frame.source.data() + neighbour * channels;
        for (int c = 0; c < channels; ++c)
            sums[c] += weight * values[c];
    }

    const Real* own = frame.source.data() + item * channels;
    Real* target = frame.target + item * channels;
    const Settings& settings = frame.settings;
    for (int c = 0; c < channels; ++c) {
        Real result = own[c];
        const bool masked = settings.channelMask && settings.channelMask[c] == 0;
        // Neighbours outside the grid were left out, so the sum is divided by the weight actually
        // used. A masked channel keeps its own value.
        if (!masked && settings.mode == Mode::Smooth) {
            result = sums[c] / weightSum;
        } else if (!masked && weightSum > 0) {
            const Real mean = sums[c] / weightSum;
            // A logistic blend: with threshold 2 and steepness 4, a difference of 1.75 gives e =
            // 0.5, and a difference of 3 gives about 0.993, which almost replaces the value by the
            // mean.
            const Real e = static_cast<Real>(1.0
                / (1.0
                    + std::exp(-(std::fabs(mean - own[c]) + 0.25 - settings.threshold)
                        * settings.steepness)));
            result = (1 - e) * own[c] + e * mean;
        }
        target[c] = result;
    }
}

/// The items whose axis-2 index is firstPlane, firstPlane + step, ...
template <class Real>
void filterSlice(const Frame<Real>& frame, int firstPlane, int step, Scratch<Real>& scratch)
{
    long long before = 1, after = 1;
    for (int k = 0; k < 2; ++k)
        before *= frame.sizes[k];
    for (int k = 3; k < frame.dims; ++k)
        after *= frame.sizes[k];
    int indices[4] = {};
    for (long long outer = 0; outer < before; ++outer)
        for (int plane = firstPlane; plane < frame.sizes[2]; plane += step)
            for (long long inner = 0; inner < after; ++inner) {
                // Items are numbered with the last axis fastest. With three workers and nine
                // planes, worker 1 handles planes 1, 4 and 7, so no two workers write the same
                // item.
                const long long item = (outer * frame.sizes[2] + plane) * after + inner;
                if (frame.settings.itemMask && frame.settings.itemMask[item] == 0)
                    continue;
                frame.table.itemIndices(static_cast<int>(item), indices);
                filterItem(frame, indices, item, scratch);
            }
}

template <class Real>
void runTyped(
    TableObject& table, Real* storage, const Kernel& kernel, const Settings& settings, int workers)
{
    const int dims = table.getNumDim();
    const int channels = table.getNumChannels();
    const std::size_t values = static_cast<std::size_t>(table.getNumItems()) * channels;
    Frame<Real> frame { table, storage, settings, std::vector<Real>(storage, storage + values),
        std::vector<Real>(kernel.entries.begin(), kernel.entries.end()),
        std::vector<Real>(kernel.edgeMass.begin(), kernel.edgeMass.end()),
        static_cast<Real>(1.0 / kernel.sideMass), static_cast<Real>(1.0 / kernel.centreMass),
        kernel.halfWidth, kernel.width, {}, dims, channels, {}, {} };
    long long stride = 1;
    // The last axis has stride 1; a 9 x 9 x 9 grid gets strides 81, 9 and 1.
    for (int k = dims - 1; k >= 0; --k) {
        frame.sizes[k] = table.getGridSize(k);
        frame.itemStride[k] = stride;
        stride *= frame.sizes[k];
    }
    frame.offsets.resize(kernel.entries.size(), std::vector<int>(dims));
    for (std::size_t e = 0; e < kernel.entries.size(); ++e) {
        // Entries run with axis 0 slowest, like the items.
        long long rest = static_cast<long long>(e);
        // For width 3 and three axes, entry 5 has the base-3 digits 0, 1, 2 and so the offsets -1,
        // 0, 1.
        for (int k = dims - 1; k >= 0; --k) {
            frame.offsets[e][k] = static_cast<int>(rest % kernel.width) - kernel.halfWidth;
            rest /= kernel.width;
        }
    }

    workers = std::max(workers, 1);
    std::vector<Scratch<Real>> scratch;
    // Allocating here, on the calling thread, lets a failure reach the handler in run before any
    // item has changed.
    for (int worker = 0; worker < workers; ++worker)
        scratch.push_back(
            Scratch<Real> { std::vector<Real>(static_cast<std::size_t>(dims) * kernel.width),
                std::vector<Real>(channels), std::vector<Real>(channels) });
    // The workers borrow frame and scratch, so they must have finished before this function
    // returns.
    runWorkerSlices(workers,
        [&](int worker, int count) { filterSlice(frame, worker, count, scratch[worker]); });
}

} // namespace

// Tables that hold neither doubles nor floats are refused unchanged.
int run(TableObject& table, const Kernel& kernel, const Settings& settings, int workers)
{
    try {
        if (table.getElementType() == DoubleType)
            runTyped(table, table.doubleData(), kernel, settings, workers);
        else if (table.getElementType() == FloatType)
            runTyped(table, table.floatData(), kernel, settings, workers);
        else
            return kTableFailure;
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

// The kernel width is a fraction of the grid size of axis 0 and is used for every axis, whatever
// their own sizes.
int filter(TableObject& table, double width, double sigma, const Settings& settings, int workers)
{
    // The kernel is allocated outside run, so running out of memory has to be caught here as well.
    try {
        const Kernel kernel = buildKernel(table.getNumDim(), fullWidth(table.getGridSize(0), width),
            sigma, settings.mode == Mode::SuppressOutliers);
        // With no mass beside the centre, no neighbour counts and the table stays as it is;
        // runTyped would otherwise divide by this zero.
        if (kernel.sideMass == 0.0)
            return QVL_SUCCESS;
        return run(table, kernel, settings, workers);
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
}

} // namespace kelvane::gaussianfilter
