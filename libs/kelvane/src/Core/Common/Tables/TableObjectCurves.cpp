/*
 * Evaluates a set of one-dimensional curves side by side, one per channel, where channel c is
 * looked up at its own input in[c]. The typed lookups share one routine, which reads elements
 * according to the table's element type, blends two neighbouring points and finally decodes the
 * channels together. Both construction and init set the class kind after the base class has done
 * its part.
 */
#include <kelvane/Core/Common/Tables/TableObjectCurves.h>

#include "TableEncoding.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

TableObjectCurves::TableObjectCurves(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject1D(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassCurves;
}

TableObjectCurves::~TableObjectCurves() = default;

void TableObjectCurves::init(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
{
    // The base initialisation runs first, so that the class kind set below is the one that
    // remains.
    TableObject1D::init(outKind, inKind, type, channels, dims, sizes);
    classKind = kClassCurves;
}

int TableObjectCurves::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObjectCurves>(out, type, true);
}

int TableObjectCurves::lookUpEachChannel(const double* in, double* out) const
{
    // A curve with a single point gets cell 0 as its only cell, and next then also stays at 0, so
    // no read goes past the end.
    const int lastCell = std::max(gridSize[0] - 2, 0);
    const int lastPoint = gridSize[0] - 1;
    for (int c = 0; c < numChannels; ++c) {
        const double x = axisScale * in[c];
        // Double curves extrapolate from the end cells; the others take the
        // fraction of the own cell (their inputs belong in [0, 1]).
        const int j = std::clamp(static_cast<int>(x), 0, lastCell);
        // On five double points x = 4.5 gives j = 3 and f = 1.5, which continues the last segment;
        // x = -0.5 gives j = 0 and f = -0.5. Inside the range both formulas agree: x = 2.25 takes
        // 0.75 of point 2 and 0.25 of point 3.
        const double f = ntype == DoubleType ? x - j : x - std::floor(x);
        const int next = std::min(j + 1, lastPoint);
        // Channels are interleaved, so point j of curve c sits at j * numChannels + c.
        const double low = tableencoding::readElement(
            data.get(), ntype, static_cast<long long>(j) * numChannels + c);
        const double high = tableencoding::readElement(
            data.get(), ntype, static_cast<long long>(next) * numChannels + c);
        // in[c] has been read by now and later channels use later inputs, so in and out may be the
        // same array.
        out[c] = (1.0 - f) * low + f * high;
    }
    decodeValues(out, out);
    return QVL_SUCCESS;
}

int TableObjectCurves::interpolateDouble(const double* in, double* out) const
{
    return lookUpEachChannel(in, out);
}
int TableObjectCurves::interpolateFloat(const double* in, double* out) const
{
    return lookUpEachChannel(in, out);
}
int TableObjectCurves::interpolateLong(const double* in, double* out) const
{
    return lookUpEachChannel(in, out);
}
int TableObjectCurves::interpolateUShort(const double* in, double* out) const
{
    return lookUpEachChannel(in, out);
}
int TableObjectCurves::interpolateUChar(const double* in, double* out) const
{
    return lookUpEachChannel(in, out);
}

} // namespace kelvane
