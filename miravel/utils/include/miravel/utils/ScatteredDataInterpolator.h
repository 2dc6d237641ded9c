#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {

/// The sparse hemisphere lookup table over the parabolic map: for every grid
/// cell inside the hemisphere the three sample indices and barycentric
/// weights of the Delaunay triangle holding the cell's direction. A plain
/// value type; filled by `build` or read from a material file, then only read
/// (readers may share it).
class ScatteredDataInterpolator final {
public:
    struct Cell {
        std::int32_t indices[3];
        float weights[3];
    };
    /// Grid columns first .. first + count - 1 of a row are stored from
    /// `offset` in `cells`.
    struct Row {
        std::int32_t first;
        std::int32_t count;
        std::int32_t offset;
    };
    /// A pair of floats: parabolic coordinates (u, v), or the spherical
    /// angles (theta, phi) where a function says so.
    struct Sample {
        float u;
        float v;
    };

    std::vector<Cell> cells;
    std::int32_t interpolationType = 0;
    std::int32_t resolution = 512;
    std::vector<Row> rows;
    /// What every grid position without a stored cell answers.
    Cell outsideCell {};
    bool interpolationToZero = true;
    std::vector<Sample> samples;

    /// The cell of the grid position holding the parabolic point (u, v):
    /// `outsideCell` outside the grid, in a row without a stored line, in a
    /// column the row does not store, or where the row names a cell that
    /// `cells` does not hold (tables read from files are not trusted).
    const Cell& cellAt(float u, float v) const;

    /// The dense tables of the resolution x resolution grid, three values
    /// per grid position, row by row: the indices truncated to 8 bits and
    /// the weights. Without rows, indices 0 and weights 1/3 everywhere;
    /// otherwise zeros except where `cellAt` finds a stored cell.
    void toDenseTables(std::vector<std::uint8_t>& indices, std::vector<float>& weights) const;
    /// The same with the indices as floats. Throws
    /// UtilsErrorOf<std::runtime_error> "Conversion from direction index to
    /// Scalar failed: <index> <> <back> (<float>)" for an index that a float
    /// does not hold exactly.
    void toFloatTables(std::vector<float>& indices, std::vector<float>& weights) const;

    /// The dataset arrays: three indices and three weights per cell, and the
    /// three fields per row (only when there are cells).
    void toArrays(std::vector<std::int32_t>& indices, std::vector<float>& weights,
        std::vector<std::int32_t>& rowFields) const;

    /// Rebuilds `samples`, `rows` and `cells` for `resolution` grid cells per
    /// side from sample points in parabolic coordinates. Cells outside the
    /// samples' hull take the hull edge in their azimuth, faded to zero at the
    /// rim when `interpolationToZero` is set. With fewer than 3 points only
    /// `cells` and `rows` are emptied. `progress` (may be null) receives
    /// fractions 0.05, then every 50 rows, then 1.
    /// Throws std::invalid_argument "invalid point set" for exactly 3 points,
    /// std::runtime_error "qhull failed", "non-simplicial facet" or
    /// "Lowinterp not completely filled" (an outside cell whose azimuth no
    /// hull edge covers); then `cells` and `rows` are empty.
    void build(const std::vector<Sample>& points, ov::ProgressListener* progress);
};

/// Delaunay triangles and convex-hull facets of scattered points through
/// reentrant qhull, one qhull context per call, so calls on different
/// objects may run concurrently. qhull's messages go to the standard error
/// stream.
///
/// Given sample points of the parabolic map (`setPoints`), it also locates
/// points in the triangles and on the hull arcs for a build. Those lookups
/// remember the last triangle found, so one object serves one thread at a
/// time.
class ScatteredDataTriangulation final {
public:
    using Sample = ScatteredDataInterpolator::Sample;
    using Cell = ScatteredDataInterpolator::Cell;

    /// A hull edge seen from the centre of the disk: it covers the azimuths
    /// start .. end (radians; end may pass 2 pi when the edge crosses azimuth
    /// 0), with the polar angles and sample indices of its two ends.
    struct HullArc {
        float startAzimuth;
        float endAzimuth;
        float startPolar;
        float endPolar;
        std::int32_t startIndex;
        std::int32_t endIndex;
    };

    ScatteredDataTriangulation() = default;
    explicit ScatteredDataTriangulation(std::vector<double> coordinates)
        : points(std::move(coordinates))
    {
    }

    /// The sample points as given to `setPoints`.
    std::vector<Sample> samples;
    /// dim coordinates per point.
    std::vector<double> points;
    std::vector<std::int32_t> triangles;
    std::vector<std::int32_t> hullEdges;
    /// One per hull edge.
    std::vector<HullArc> arcs;
    /// The triangle `findTriangle` found last, -1 before the first.
    int lastTriangle = -1;
    /// Outside the hull, weights fall to zero at the rim of the disk.
    bool fadeToZero = false;

    /// The lower Delaunay simplices, dim + 1 point indices each. Throws
    /// std::invalid_argument "invalid point set" for at most dim + 1 points,
    /// std::runtime_error "qhull failed" or "non-simplicial facet".
    void delaunaySimplices(int dim, std::vector<std::int32_t>& out) const;
    /// The hull facets, dim point indices each (the hull edges in two
    /// dimensions). Throws std::invalid_argument "invalid point set" for at
    /// most dim points, and the runtime errors above.
    void convexHullFacets(int dim, std::vector<std::int32_t>& out) const;

    /// Takes parabolic sample points, triangulates them and makes the hull
    /// arcs; throws what `triangulate` throws.
    void setPoints(const std::vector<Sample>& samplePoints);
    /// `triangles` and `hullEdges` of the two-dimensional `points`; throws
    /// what `delaunaySimplices` and `convexHullFacets` throw.
    void triangulate();
    /// The triangle holding `point`, trying the last one found first; -1 when
    /// none does.
    int findTriangle(const Sample& point);
    /// The barycentric weights of `point` in `triangle`, stored only when the
    /// point lies inside (within a rounding tolerance); false for a triangle
    /// index out of range.
    bool barycentric(const Sample& point, int triangle, std::array<float, 3>& weights) const;
    /// The three sample indices and weights for a grid point: its triangle,
    /// or outside the hull the two ends of the hull arc in its azimuth.
    /// Throws std::runtime_error "Lowinterp not completely filled" when no
    /// arc covers the point's azimuth.
    void interpolationEntry(const Sample& point, Cell& entry);
    /// Releases every list.
    void clear();

private:
    /// A hull edge's line: normal . p - offset is the distance outside it.
    struct HullLine {
        double normalX;
        double normalY;
        double offset;
    };

    int locate(const Sample& point, std::array<float, 3>& weights);
    bool isClearlyOutsideHull(const Sample& point) const;
    void makeArcs();
    void makeHullLines();
    const HullArc& arcAround(float& azimuth) const;
    float fadeFactor(const HullArc& arc, const Sample& point) const;

    std::vector<HullLine> m_hullLines;
};

} // namespace MIRAVEL::utils
