#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

#include <array>
#include <memory>

namespace kelvane {

/// A point (x, y, z); in the hue-linear model L, a and b.
using RadialPoint = std::array<double, 3>;
/// Three points of a tetrahedron's face.
using RadialFace = std::array<RadialPoint, 3>;

/// One tetrahedron of a cylindrical grid cell, with its barycentric matrix:
/// the weight of vertex k at p is row k of the matrix applied to
/// (x, y, z, 1), and an interpolated value is the sum of the weights times
/// the caller's values at the vertices' item indices.
///
/// The caller passes the vertices so that the centroid lies on the
/// non-negative side of every face; a point is then inside (or on) the
/// tetrahedron exactly when its `volume` against all four faces is not
/// negative. A flat tetrahedron (whose matrix does not invert) is unusable:
/// it contains no point and gives no weights.
///
/// Vertices in the wrong orientation fail the check
/// "(volume(avg,mFace0) >=0) && (volume(avg,mFace1) >=0) && (volume(avg,mFace2)
/// >=0) && (volume(avg,mFace3) >=0)": the constructor reports it to the check
/// hook and throws `CheckFailure` with that text.
///
/// Thread safety: immutable after construction. Throws: `CheckFailure`,
/// `std::bad_alloc`.
class KELVANE_EXPORT cRadialTetrahedron {
public:
    cRadialTetrahedron(const double* p0, const double* p1, const double* p2, const double* p3,
        int i0, int i1, int i2, int i3);

    /// Six times the signed volume of p and the face (A, B, C):
    /// (A - p) . ((B - p) x (C - p)).
    static double volume(const RadialPoint& p, const RadialFace& face);
    /// The smallest |volume| of p against the four faces.
    double minFaceVolume(const RadialPoint& p) const;
    /// Whether every face volume of p is at least -`tolerance`; never for an
    /// unusable tetrahedron.
    bool contains(const RadialPoint& p, double tolerance = 1e-12) const;
    /// The four barycentric weights of p; false, weights untouched, for an
    /// unusable tetrahedron.
    bool weights(const RadialPoint& p, double out[4]) const;
    bool isUsable() const { return m_usable; }
    int itemIndex(int k) const { return m_items[static_cast<size_t>(k)]; }
    const RadialPoint& vertex(int k) const { return m_vertices[static_cast<size_t>(k)]; }

    RadialFace m_face0;
    RadialFace m_face1;
    RadialFace m_face2;
    RadialFace m_face3;

private:
    std::array<RadialPoint, 4> m_vertices;
    std::array<int, 4> m_items;
    cMatrixDC m_barycentric;
    bool m_usable = false;
};

/// A grid cell cut into tetrahedra: six for a hexahedral cell, three for a
/// wedge at the neutral axis (the other three pointers null), with the
/// bounding box of its corners.
/// Ownership: owns its tetrahedra. Thread safety: immutable once made.
struct KELVANE_EXPORT cRadialCell {
    double m_max[3] = { 0.0, 0.0, 0.0 };
    double m_min[3] = { 0.0, 0.0, 0.0 };
    std::array<std::unique_ptr<cRadialTetrahedron>, 6> m_tetrahedra;
    int m_count = 0;

    /// Whether p lies inside the bounding box (bounds included).
    bool boxContains(const RadialPoint& p) const;
};

/// Fills `cell` from eight corners and their item indices.
KELVANE_EXPORT void makeHexahedronCell(
    cRadialCell& cell, const std::array<RadialPoint, 8>& corners, const std::array<int, 8>& items);
/// Fills `cell` from two neutral-axis points (lower, upper level) and the four
/// points of the first chroma ring, with their item indices.
KELVANE_EXPORT void makeWedgeCell(
    cRadialCell& cell, const std::array<RadialPoint, 6>& corners, const std::array<int, 6>& items);
/// How deep p lies in the cell: the smallest `minFaceVolume` over the first
/// five tetrahedra of a hexahedral cell, or the three of a wedge; 0 for a
/// cell of another count.
KELVANE_EXPORT double minVolumeInCell(const cRadialCell& cell, const RadialPoint& p);

} // namespace kelvane
