#include <kelvane/Core/Common/ComputationalGeometry/RadialTetrahedron.h>

#include "../LinearCal/SharedMathEngine.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/LinearCal/MathEngine.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

RadialPoint pointOf(const double* p)
{
    return { p[0], p[1], p[2] };
}

} // namespace

cRadialTetrahedron::cRadialTetrahedron(const double* p0, const double* p1, const double* p2,
    const double* p3, int i0, int i1, int i2, int i3)
    : mVertices { pointOf(p0), pointOf(p1), pointOf(p2), pointOf(p3) }
    , mItems { i0, i1, i2, i3 }
{
    const auto& [a, b, c, d] = mVertices;
    mFace0 = { a, c, b };
    mFace1 = { c, d, b };
    mFace2 = { a, d, c };
    mFace3 = { a, b, d };

    mBarycentric.resize(4, 4);
    for (int k = 0; k < 4; ++k) {
        for (int row = 0; row < 3; ++row)
            mBarycentric.setElement(
                row, k, mVertices[static_cast<size_t>(k)][static_cast<size_t>(row)]);
        mBarycentric.setElement(3, k, 1.0);
    }
    // A flat tetrahedron leaves a half-factorised matrix behind: it must then
    // never be used for weights.
    mUsable = !sharedMathEngine().invert(mBarycentric);
    for (int k = 0; k < 16 && mUsable; ++k)
        mUsable = std::isfinite(mBarycentric.data()[k]);

    RadialPoint avg {};
    for (const RadialPoint& v : mVertices)
        for (size_t i = 0; i < 3; ++i)
            avg[i] += v[i] / 4.0;
    // A tetrahedron in the wrong orientation has no defined use, so the
    // failed check throws rather than leave one behind.
    KV_CHECK(volume(avg, mFace0) >= 0 && volume(avg, mFace1) >= 0 && volume(avg, mFace2) >= 0
            && volume(avg, mFace3) >= 0,
        "(volume(avg,mFace0) >=0) && (volume(avg,mFace1) >=0) && "
        "(volume(avg,mFace2) >=0) && (volume(avg,mFace3) >=0)");
}

double cRadialTetrahedron::volume(const RadialPoint& p, const RadialFace& face)
{
    const double ax = face[0][0] - p[0], ay = face[0][1] - p[1], az = face[0][2] - p[2];
    const double bx = face[1][0] - p[0], by = face[1][1] - p[1], bz = face[1][2] - p[2];
    const double cx = face[2][0] - p[0], cy = face[2][1] - p[1], cz = face[2][2] - p[2];
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

double cRadialTetrahedron::minFaceVolume(const RadialPoint& p) const
{
    return std::min({ std::fabs(volume(p, mFace0)), std::fabs(volume(p, mFace1)),
        std::fabs(volume(p, mFace2)), std::fabs(volume(p, mFace3)) });
}

bool cRadialTetrahedron::contains(const RadialPoint& p, double tolerance) const
{
    return mUsable && volume(p, mFace0) >= -tolerance && volume(p, mFace1) >= -tolerance
        && volume(p, mFace2) >= -tolerance && volume(p, mFace3) >= -tolerance;
}

bool cRadialTetrahedron::weights(const RadialPoint& p, double out[4]) const
{
    if (!mUsable)
        return false;
    const double* m = mBarycentric.data();
    for (int k = 0; k < 4; ++k) {
        const double* row = m + mBarycentric.index(k, 0);
        out[k] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
    }
    return true;
}

bool cRadialCell::boxContains(const RadialPoint& p) const
{
    for (size_t i = 0; i < 3; ++i) {
        if (p[i] < mMin[i] || p[i] > mMax[i])
            return false;
    }
    return true;
}

namespace {

template <size_t N>
void setBoundingBox(cRadialCell& cell, const std::array<RadialPoint, N>& corners)
{
    for (size_t i = 0; i < 3; ++i) {
        cell.mMin[i] = cell.mMax[i] = corners[0][i];
        for (const RadialPoint& q : corners) {
            cell.mMin[i] = std::min(cell.mMin[i], q[i]);
            cell.mMax[i] = std::max(cell.mMax[i], q[i]);
        }
    }
}

/// One tetrahedron of a cell from 1-based corner numbers.
template <size_t N>
std::unique_ptr<cRadialTetrahedron> cut(
    const std::array<RadialPoint, N>& q, const std::array<int, N>& j, int a, int b, int c, int d)
{
    return std::make_unique<cRadialTetrahedron>(q[a - 1].data(), q[b - 1].data(), q[c - 1].data(),
        q[d - 1].data(), j[a - 1], j[b - 1], j[c - 1], j[d - 1]);
}

} // namespace

void makeHexahedronCell(
    cRadialCell& cell, const std::array<RadialPoint, 8>& q, const std::array<int, 8>& j)
{
    cell.mTetrahedra = {};
    cell.mTetrahedra[0] = cut(q, j, 2, 1, 4, 6);
    cell.mTetrahedra[1] = cut(q, j, 1, 3, 4, 6);
    cell.mTetrahedra[2] = cut(q, j, 3, 8, 4, 6);
    cell.mTetrahedra[3] = cut(q, j, 7, 8, 3, 5);
    cell.mTetrahedra[4] = cut(q, j, 8, 5, 6, 3);
    cell.mTetrahedra[5] = cut(q, j, 5, 3, 1, 6);
    cell.mCount = 6;
    setBoundingBox(cell, q);
}

void makeWedgeCell(
    cRadialCell& cell, const std::array<RadialPoint, 6>& q, const std::array<int, 6>& j)
{
    cell.mTetrahedra = {};
    cell.mTetrahedra[0] = cut(q, j, 1, 2, 6, 5);
    cell.mTetrahedra[1] = cut(q, j, 1, 3, 5, 6);
    cell.mTetrahedra[2] = cut(q, j, 1, 3, 6, 4);
    cell.mCount = 3;
    setBoundingBox(cell, q);
}

double minVolumeInCell(const cRadialCell& cell, const RadialPoint& p)
{
    int used = 0;
    if (cell.mCount == 6)
        used = 5;
    else if (cell.mCount == 3)
        used = 3;
    if (used == 0)
        return 0.0;
    double smallest = cell.mTetrahedra[0]->minFaceVolume(p);
    for (int k = 1; k < used; ++k)
        smallest = std::min(smallest, cell.mTetrahedra[static_cast<size_t>(k)]->minFaceVolume(p));
    return smallest;
}

} // namespace kelvane
