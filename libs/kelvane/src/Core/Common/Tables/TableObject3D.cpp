/*
 * Looks up colours in three-axis tables by interpolating between grid points. The constructor
 * derives one scale per axis, and the typed lookups hand that scale, their element array and a
 * cell rule to one shared template. The template blends the stored values into the caller's output
 * array and then decodes them there in place. Cloning, resampling and the local mean are delegated
 * to the base class and the grid helpers.
 */
#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include "GridInterpolation.h"
#include "TableGridHelpers.h"

#include <new>

namespace kelvane {

using gridinterpolation::CellRule;

TableObject3D::TableObject3D(
    int outKind, int inKind, int type, int channels, int dims, const int* sizes)
    : TableObject(outKind, inKind, type, channels, dims, sizes)
{
    classKind = kClassThreeAxes;
    // The scale stays a hair below size - 1: with 17 points an input of 1.0 becomes
    // 15.9999999999999, so its integer part is 15, the last cell that still has an upper
    // neighbour. Without sizes, or with fewer than three axes, no scale is set here.
    if (this->gridSize && dims >= 3)
        for (int k = 0; k < 3; ++k)
            axisScale[k] = this->gridSize[k] - 1.0000000000001;
}

TableObject3D::~TableObject3D() = default;

int TableObject3D::nullOperation()
{
    return QVL_SUCCESS;
}

int TableObject3D::cloneAs(std::unique_ptr<TableObject>& out, int type) const
{
    return cloneIntoOwnClass<TableObject3D>(out, type, true);
}

int TableObject3D::createLike(
    std::unique_ptr<TableObject>& out, int outKind, int type, int channels) const
{
    return createLikeOwnClass<TableObject3D>(out, outKind, type, channels);
}

int TableObject3D::copyTo(TableObject& other) const
{
    return copyOrResample(other, false);
}

int TableObject3D::gridCoordinates(std::unique_ptr<double[]>& out) const
{
    return TableObject::gridCoordinates(out);
}

double TableObject3D::localMean(int index) const
{
    return tablegrid::localMeanOfFaceNeighbours(*this, index);
}

namespace {

template <CellRule Rule, class Element>
int trilinear(const TableObject3D& table, const Element* values, const double* scale,
    const double* in, double* out)
{
    gridinterpolation::interpolate<3, Rule>(
        values, table.getGridSizes(), scale, table.getNumChannels(), in, out);
    // Decoding comes after blending, because the blend works on values as stored; out must hold
    // one double per channel.
    table.decodeValues(out, out);
    return QVL_SUCCESS;
}

} // namespace

int TableObject3D::interpolateDoubleWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return interpolateDouble(in, out);
}

int TableObject3D::interpolateDouble(const double* in, double* out) const
{
    return trilinear<CellRule::Limited>(*this, doubleData(), axisScale, in, out);
}

// Uses a different cell rule from interpolateFloat, so forwarding one to the other would change
// which rule applies.
int TableObject3D::interpolateFloatWith(
    const double* in, double* out, TableObjectInterpolationData*) const
{
    return trilinear<CellRule::SingleOwnCell>(*this, floatData(), axisScale, in, out);
}

int TableObject3D::interpolateFloat(const double* in, double* out) const
{
    return trilinear<CellRule::SingleLimited>(*this, floatData(), axisScale, in, out);
}

int TableObject3D::interpolateLong(const double* in, double* out) const
{
    return trilinear<CellRule::OwnCell>(*this, longData(), axisScale, in, out);
}

int TableObject3D::interpolateUShort(const double* in, double* out) const
{
    return trilinear<CellRule::OwnCell>(*this, ushortData(), axisScale, in, out);
}

int TableObject3D::interpolateUChar(const double* in, double* out) const
{
    return trilinear<CellRule::OwnCell>(*this, ucharData(), axisScale, in, out);
}

} // namespace kelvane
