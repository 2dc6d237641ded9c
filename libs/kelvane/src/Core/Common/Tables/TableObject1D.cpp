/*
 * Specialises the table for a single axis, where a lookup needs just two neighbouring points. The
 * constructor and init derive axisScale from the grid size, and every typed interpolation goes
 * through lookUp, which depends on it. The class also adds curve operations: spike removal,
 * Gaussian smoothing, an identity ramp and access to the end points. Spike removal and smoothing
 * judge each point against a copy of the original curve, so results do not depend on points
 * already changed. Copying to another size resamples.
 */
#include <kelvane/Core/Common/Tables/TableObject1D.h>

#include "TableEncoding.h"

#include <kelvane/Core/Common/Assorted/Check.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace kelvane {

namespace enc = tableencoding;

TableObject1D::TableObject1D(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassOneAxis;
    // The factor keeps coordinate 1.0 just below the last index: 256 points give 254.999999745, so
    // lookUp blends points 254 and 255 almost wholly towards 255. At exactly 255 its fraction
    // would be 0 and point 254 would be returned.
    if (this->gridSize)
        axisScale = (this->gridSize[0] - 1) * 0.999999999;
}

TableObject1D::~TableObject1D() = default;

void TableObject1D::init(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
{
    TableObject::init(outKind, inKind, type, channels, dims, sizes);
    classKind = kClassOneAxis;
    // The scale depends on the size, so a new shape needs it computed again; the constructor has
    // the same step because base construction runs only the base init.
    if (gridSize)
        axisScale = (gridSize[0] - 1) * 0.999999999;
}

int TableObject1D::lookUp(const double* in, double* out) const
{
    const double t = axisScale * in[0];
    // Kept inside the storage; coordinates outside [0, 1] are outside the contract.
    const int i = std::clamp(static_cast<int>(t), 0, std::max(gridSize[0] - 2, 0));
    const double f = t - std::floor(t);
    // With a single point both i and next are 0, so the blend reads that point twice instead of
    // running past the storage.
    const int next = std::min(i + 1, gridSize[0] - 1);
    for (int c = 0; c < numChannels; ++c) {
        const double low
            = enc::readElement(data.get(), ntype, static_cast<long long>(i) * numChannels + c);
        const double high
            = enc::readElement(data.get(), ntype, static_cast<long long>(next) * numChannels + c);
        out[c] = f * high + (1.0 - f) * low;
    }
    // The blend is made from raw stored numbers and decoded once at the end, the opposite order to
    // interpolateMultilinear. Decoding in place is allowed by decodeValues.
    decodeValues(out, out);
    return QVL_SUCCESS;
}

int TableObject1D::interpolateDouble(const double* in, double* out) const
{
    return lookUp(in, out);
}
int TableObject1D::interpolateFloat(const double* in, double* out) const
{
    return lookUp(in, out);
}
int TableObject1D::interpolateLong(const double* in, double* out) const
{
    return lookUp(in, out);
}
int TableObject1D::interpolateUShort(const double* in, double* out) const
{
    return lookUp(in, out);
}
int TableObject1D::interpolateUChar(const double* in, double* out) const
{
    return lookUp(in, out);
}

int TableObject1D::removeSpikes(double threshold, const char* itemMask)
{
    if (numDim != 1)
        return kTableWrongAxisCount;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    double* values = doubleData();
    try {
        const std::vector<double> copy(
            values, values + static_cast<std::size_t>(numItems) * numChannels);
        // threshold counts thousandths, so 50 means a margin of 5 percent. With neighbours 1.0 and
        // 1.1, a value of 1.2 exceeds both 1.05 and 1.155 and becomes their mean, 1.05.
        const double c = threshold * 0.001;
        // The first and last points lack a neighbour on one side and are never changed.
        for (int i = 1; i + 1 < numItems; ++i) {
            // Byte i - 1 of the mask selects point i.
            if (itemMask && itemMask[i - 1] == 0)
                continue;
            for (int channel = 0; channel < numChannels; ++channel) {
                const double a = copy[(i - 1) * numChannels + channel];
                const double b = copy[i * numChannels + channel];
                const double d = copy[(i + 1) * numChannels + channel];
                if ((b > a * (1 + c) && b > d * (1 + c)) || (b < a * (1 - c) && b < d * (1 - c)))
                    values[i * numChannels + channel] = (a + d) / 2.0;
            }
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

int TableObject1D::smoothGaussian(
    double width, double sigma, const unsigned short* channelMask, const char* itemMask)
{
    if (numDim != 1)
        return kTableWrongAxisCount;
    try {
        // width is a share of the point count. The window is made odd so that it has a centre: 64
        // points at 0.25 give 16, then 17, with 8 points on each side.
        int n = static_cast<int>(numItems * width);
        if (n % 2 == 0)
            ++n;
        n = std::max(n, 3);
        const int half = n / 2;
        std::vector<double> kernel(n);
        double sum = 0.0;
        for (int j = -half; j <= half; ++j) {
            // The exponent is scaled to the window, so its outermost weight is exp(-2 / sigma)
            // relative to the centre, whatever the width. Dividing by the sum afterwards keeps a
            // constant curve unchanged.
            kernel[j + half] = std::exp(-2.0 * j * j / (static_cast<double>(half) * half * sigma));
            sum += kernel[j + half];
        }
        for (double& entry : kernel)
            entry /= sum;

        // The curve extended at both ends by point reflection about the end points.
        const int extended = numItems + 2 * half;
        std::vector<double> curve(static_cast<std::size_t>(extended) * numChannels);
        for (int i = 0; i < numItems; ++i)
            getItem(i, curve.data() + static_cast<std::size_t>(i + half) * numChannels);
        // Reflection continues the slope past the ends: with first value 0.2 and next value 0.3,
        // the added point is 0.1. While half is smaller than the point count, the pairs around an
        // end point cancel, so it keeps its value. Beyond that, the mirrored index stops at the
        // opposite end.
        for (int j = 1; j <= half; ++j) {
            for (int c = 0; c < numChannels; ++c) {
                const int mirrorLow = std::min(j, numItems - 1);
                const int mirrorHigh = std::max(numItems - 1 - j, 0);
                const double first = curve[half * numChannels + c];
                const double last = curve[(half + numItems - 1) * numChannels + c];
                curve[(half - j) * numChannels + c]
                    = 2.0 * first - curve[(half + mirrorLow) * numChannels + c];
                curve[(half + numItems - 1 + j) * numChannels + c]
                    = 2.0 * last - curve[(half + mirrorHigh) * numChannels + c];
            }
        }
        std::vector<double> values(numChannels);
        for (int k = 0; k < numItems; ++k) {
            // Entry k selects point k, without the offset that removeSpikes uses, and the end
            // points can be selected too.
            if (itemMask && itemMask[k] == 0)
                continue;
            // Loading the current values first lets channels excluded by channelMask be written
            // back as they were.
            getItem(k, values.data());
            for (int c = 0; c < numChannels; ++c) {
                if (channelMask && channelMask[c] == 0)
                    continue;
                double smoothed = 0.0;
                for (int j = 0; j < n; ++j)
                    smoothed += kernel[j] * curve[(k + j) * numChannels + c];
                values[c] = smoothed;
            }
            // Double tables are written directly, without encoding and without touching the valid
            // bit; the other types go through setItem.
            if (ntype == DoubleType)
                std::copy(values.begin(), values.end(), doubleData() + k * numChannels);
            else
                setItem(k, values.data());
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

int TableObject1D::fillIdentity(const char* itemMask)
{
    try {
        std::vector<double> values(numChannels);
        for (int c = 0; c < numItems; ++c) {
            if (itemMask && itemMask[c] == 0)
                continue;
            // Every channel gets the coordinate, whereas the base version fills one channel per
            // axis. Five points yield 0, 0.25, 0.5, 0.75 and 1.
            std::fill(values.begin(), values.end(), static_cast<double>(c) / (gridSize[0] - 1));
            setItem(c, values.data());
        }
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

int TableObject1D::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObject1D>(out, type, true);
}

int TableObject1D::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObject1D>(out, outKind, type, channels);
}

int TableObject1D::copyTo(TableObject& other) const
{
    // A different point count leads to resampling here, where the base copyTo would return
    // kTableNotSupported.
    return copyOrResample(other, false);
}

int TableObject1D::setLast(const double* values)
{
    // The end points are addressed by item number, so the table must hold at least one item; an
    // empty one gives -1, which fails setItem's range check.
    setItem(numItems - 1, values);
    return QVL_SUCCESS;
}
int TableObject1D::getLast(double* values) const
{
    getItem(numItems - 1, values);
    return QVL_SUCCESS;
}
int TableObject1D::setFirst(const double* values)
{
    setItem(0, values);
    return QVL_SUCCESS;
}
int TableObject1D::getFirst(double* values) const
{
    getItem(0, values);
    return QVL_SUCCESS;
}

int TableObject1D::gridCoordinates(std::unique_ptr<double[]>& out) const
{
    return TableObject::gridCoordinates(out);
}

double TableObject1D::localMean(int position) const
{
    const long long elements = static_cast<long long>(numItems) * numChannels;
    double sum = 0.0;
    int count = 0;
    // position counts stored elements, so it equals the item number only with one channel.
    // Neighbours outside the storage are left out: position 0 averages elements 0 and 1. The
    // result is a raw number, not a decoded colour value.
    for (long long p = position - 1; p <= position + 1; ++p) {
        if (p < 0 || p >= elements)
            continue;
        sum += enc::readElement(data.get(), ntype, p);
        ++count;
    }
    return count ? sum / count : 0.0;
}

} // namespace kelvane
