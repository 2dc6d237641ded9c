/*
 * Looks up colours in four-axis tables and can print one grid line for inspection. As with three
 * axes, the constructor prepares a scale per axis that the typed lookups pass to a common
 * template, which blends the stored values and then decodes them in the caller's output array.
 * Copying also decides whether the axis order must be reversed between the two tables.
 */
#include <kelvane/Core/Common/Tables/TableObject4D.h>

#include "GridInterpolation.h"
#include "TableGridHelpers.h"

#include <cstdio>
#include <vector>

namespace kelvane {

using gridinterpolation::CellRule;

TableObject4D::TableObject4D(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassFourAxes;
    // Subtracting slightly more than 1 keeps an input of 1.0 inside the last cell: 9 points give
    // 7.9999999999999, hence cell 7 with point 8 as its upper neighbour.
    if (this->gridSize && dims >= 4)
        for (int k = 0; k < 4; ++k)
            axisScale[k] = this->gridSize[k] - 1.0000000000001;
}

TableObject4D::~TableObject4D() = default;

int TableObject4D::nullOperation()
{
    return QVL_SUCCESS;
}

int TableObject4D::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObject4D>(out, type, false);
}

int TableObject4D::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObject4D>(out, outKind, type, channels);
}

// The flag is true only for input kinds that are compatible yet different; equal kinds, and kinds
// that do not match at all, pass false.
int TableObject4D::copyTo(TableObject& other) const
{
    // CMYK and Lab-like axes run in opposite orders.
    return copyOrResample(other,
        compatibleInputKinds(inputKind, other.getInputKind()) && inputKind != other.getInputKind());
}

double TableObject4D::localMean(int index) const
{
    return tablegrid::localMeanOfFaceNeighbours(*this, index);
}

// Prints the items along one axis, one line per grid point with tabs between channels. The
// arguments i, j and k fix the other three axes in ascending order: for axis 1 they go to axes 0,
// 2 and 3.
void TableObject4D::dumpLine(int axis, int i, int j, int k) const
{
    if (axis < 0 || axis > 3)
        return;
    const int others[3] = { i, j, k };
    int indices[4];
    for (int a = 0, o = 0; a < 4; ++a)
        if (a != axis)
            indices[a] = others[o++];
    std::vector<double> values(numChannels);
    for (int t = 0; t < gridSize[axis]; ++t) {
        indices[axis] = t;
        // A failing read ends the dump silently; lines already printed remain.
        if (getItemAt(values.data(), indices) != QVL_SUCCESS)
            return;
        for (int c = 0; c < numChannels; ++c)
            std::printf(c + 1 < numChannels ? "%lf\t" : "%lf\n", values[c]);
    }
}

namespace {

template <CellRule Rule, class Element>
int quadrilinear(const TableObject4D& table, const Element* values, const double* scale,
    const double* in, double* out)
{
    gridinterpolation::interpolate<4, Rule>(
        values, table.getGridSizes(), scale, table.getNumChannels(), in, out);
    // The interpolation leaves stored-scale values in out, and decoding converts them in place, so
    // it must run last.
    table.decodeValues(out, out);
    return QVL_SUCCESS;
}

} // namespace

int TableObject4D::interpolateDoubleWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return interpolateDouble(in, out);
}
int TableObject4D::interpolateDouble(const double* in, double* out) const
{
    return quadrilinear<CellRule::Limited>(*this, doubleData(), axisScale, in, out);
}
// Here the float lookup with interpolation data gives the same result as the plain one, and the
// data argument is ignored.
int TableObject4D::interpolateFloatWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return interpolateFloat(in, out);
}
int TableObject4D::interpolateFloat(const double* in, double* out) const
{
    return quadrilinear<CellRule::OwnCell>(*this, floatData(), axisScale, in, out);
}
int TableObject4D::interpolateLong(const double* in, double* out) const
{
    return quadrilinear<CellRule::OwnCell>(*this, longData(), axisScale, in, out);
}
int TableObject4D::interpolateUShort(const double* in, double* out) const
{
    return quadrilinear<CellRule::OwnCell>(*this, ushortData(), axisScale, in, out);
}
int TableObject4D::interpolateUChar(const double* in, double* out) const
{
    return quadrilinear<CellRule::OwnCell>(*this, ucharData(), axisScale, in, out);
}

} // namespace kelvane
