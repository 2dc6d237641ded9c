/*
 * Splits hexahedral and wedge-shaped cells into tetrahedra and answers where a point lies in them.
 * Each tetrahedron fixes its outward faces and inverts its vertex matrix once, on construction;
 * later queries only evaluate signed volumes or multiply by the inverse. The cell builders cut the
 * corners in a fixed pattern and set the bounding box. Vertex order matters throughout, as it
 * decides the sign of the volumes and which item each weight belongs to.
 */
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
    : m_vertices { pointOf(p0), pointOf(p1), pointOf(p2), pointOf(p3) }
    , m_items { i0, i1, i2, i3 }
{
    const auto& [a, b, c, d] = m_vertices;
    // Each face leaves out one vertex, in turn d, a, b and c, and is wound so that a point on the
    // inner side has a non-negative volume. Swapping two vertices turns the signs around.
    m_face0 = { a, c, b };
    m_face1 = { c, d, b };
    m_face2 = { a, d, c };
    m_face3 = { a, b, d };

    // Each column holds a vertex with a 1 beneath it, so the inverse applied to (x, y, z, 1) gives
    // weights that sum to 1 and reproduce the point.
    m_barycentric.resize(4, 4);
    for (int k = 0; k < 4; ++k) {
        for (int row = 0; row < 3; ++row)
            m_barycentric.setElement(
                row, k, m_vertices[static_cast<size_t>(k)][static_cast<size_t>(row)]);
        m_barycentric.setElement(3, k, 1.0);
    }
    // A flat tetrahedron leaves a half-factorised matrix behind: it must then
    // never be used for weights.
    m_usable = !sharedMathEngine().invert(m_barycentric);
    // An inversion may report success and still produce infinities or NaN, so each element is
    // checked too.
    for (int k = 0; k < 16 && m_usable; ++k)
        m_usable = std::isfinite(m_barycentric.data()[k]);

    RadialPoint avg {};
    for (const RadialPoint& v : m_vertices)
        for (size_t i = 0; i < 3; ++i)
            avg[i] += v[i] / 4.0;
    // A tetrahedron in the wrong orientation has no defined use, so the
    // failed check throws rather than leave one behind.
    KV_CHECK(volume(avg, m_face0) >= 0 && volume(avg, m_face1) >= 0 && volume(avg, m_face2) >= 0
            && volume(avg, m_face3) >= 0,
        "(volume(avg,mFace0) >=0) && (volume(avg,mFace1) >=0) && "
        "(volume(avg,mFace2) >=0) && (volume(avg,mFace3) >=0)");
}

// Signed triple product, six times the true volume. From the origin to the unit points on x, y and
// z it is 1, not 1/6; tolerances must use this scale.
double cRadialTetrahedron::volume(const RadialPoint& p, const RadialFace& face)
{
    const double ax = face[0][0] - p[0], ay = face[0][1] - p[1], az = face[0][2] - p[2];
    const double bx = face[1][0] - p[0], by = face[1][1] - p[1], bz = face[1][2] - p[2];
    const double cx = face[2][0] - p[0], cy = face[2][1] - p[1], cz = face[2][2] - p[2];
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

double cRadialTetrahedron::minFaceVolume(const RadialPoint& p) const
{
    return std::min({ std::fabs(volume(p, m_face0)), std::fabs(volume(p, m_face1)),
        std::fabs(volume(p, m_face2)), std::fabs(volume(p, m_face3)) });
}

// A positive tolerance widens the tetrahedron slightly, so points on shared faces are not lost to
// rounding.
bool cRadialTetrahedron::contains(const RadialPoint& p, double tolerance) const
{
    return m_usable && volume(p, m_face0) >= -tolerance && volume(p, m_face1) >= -tolerance
        && volume(p, m_face2) >= -tolerance && volume(p, m_face3) >= -tolerance;
}

// The weights come in vertex order, matching m_items. For an unusable tetrahedron out is left
// untouched.
bool cRadialTetrahedron::weights(const RadialPoint& p, double out[4]) const
{
    if (!m_usable)
        return false;
    const double* m = m_barycentric.data();
    for (int k = 0; k < 4; ++k) {
        const double* row = m + m_barycentric.index(k, 0);
        out[k] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
    }
    return true;
}

// The bounds are inclusive.
bool cRadialCell::boxContains(const RadialPoint& p) const
{
    for (size_t i = 0; i < 3; ++i) {
        if (p[i] < m_min[i] || p[i] > m_max[i])
            return false;
    }
    return true;
}

namespace {

template <size_t N>
void setBoundingBox(cRadialCell& cell, const std::array<RadialPoint, N>& corners)
{
    for (size_t i = 0; i < 3; ++i) {
        cell.m_min[i] = cell.m_max[i] = corners[0][i];
        for (const RadialPoint& q : corners) {
            cell.m_min[i] = std::min(cell.m_min[i], q[i]);
            cell.m_max[i] = std::max(cell.m_max[i], q[i]);
        }
    }
}

/// One tetrahedron of a cell from 1-based corner numbers.
template <size_t N>
std::unique_ptr<cRadialTetrahedron> cut(
    const std::array<RadialPoint, N>& q, const std::array<int, N>& j, int a, int b, int c, int d)
{
    // The items are picked with the same numbers as the points, which keeps them paired.
    return std::make_unique<cRadialTetrahedron>(q[a - 1].data(), q[b - 1].data(), q[c - 1].data(),
        q[d - 1].data(), j[a - 1], j[b - 1], j[c - 1], j[d - 1]);
}

} // namespace

void makeHexahedronCell(
    cRadialCell& cell, const std::array<RadialPoint, 8>& q, const std::array<int, 8>& j)
{
    cell.m_tetrahedra = {};
    // The corner order within each cut fixes its orientation; a reversed one fails the
    // constructor's check.
    cell.m_tetrahedra[0] = cut(q, j, 2, 1, 4, 6);
    cell.m_tetrahedra[1] = cut(q, j, 1, 3, 4, 6);
    cell.m_tetrahedra[2] = cut(q, j, 3, 8, 4, 6);
    cell.m_tetrahedra[3] = cut(q, j, 7, 8, 3, 5);
    cell.m_tetrahedra[4] = cut(q, j, 8, 5, 6, 3);
    cell.m_tetrahedra[5] = cut(q, j, 5, 3, 1, 6);
    cell.m_count = 6;
    setBoundingBox(cell, q);
}

void makeWedgeCell(
    cRadialCell& cell, const std::array<RadialPoint, 6>& q, const std::array<int, 6>& j)
{
    cell.m_tetrahedra = {};
    cell.m_tetrahedra[0] = cut(q, j, 1, 2, 6, 5);
    cell.m_tetrahedra[1] = cut(q, j, 1, 3, 5, 6);
    cell.m_tetrahedra[2] = cut(q, j, 1, 3, 6, 4);
    cell.m_count = 3;
    setBoundingBox(cell, q);
}

double minVolumeInCell(const cRadialCell& cell, const RadialPoint& p)
{
    int used = 0;
    if (cell.m_count == 6)
        used = 5;
    else if (cell.m_count == 3)
        used = 3;
    // Any other count leaves no tetrahedron to read, so the result is zero.
    if (used == 0)
        return 0.0;
    double smallest = cell.m_tetrahedra[0]->minFaceVolume(p);
    for (int k = 1; k < used; ++k)
        smallest = std::min(smallest, cell.m_tetrahedra[static_cast<size_t>(k)]->minFaceVolume(p));
    return smallest;
}

} // namespace kelvane
