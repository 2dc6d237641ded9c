#pragma once

#include <cstdint>
#include <vector>

namespace lumf {
class LumfBaseNode;
}

namespace MIRAVEL::utils {

/// The sparse hemisphere lookup table over the parabolic map: for every grid
/// cell inside the hemisphere the three sample indices and barycentric
/// weights of the Delaunay triangle holding the cell's direction. A plain
/// value type; filled by a build or readFromNode, then only read (readers
/// may share it).
class ScatteredDataInterpolator {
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
    struct Sample {
        float u;
        float v;
    };

    std::vector<Cell> cells;
    std::int32_t interpolationType = 0;
    std::int32_t resolution = 0;
    std::vector<Row> rows;
    bool interpolationToZero = false;
    std::vector<Sample> samples;

    /// Reads the datasets "InterpolationToZero", "InterpolationType",
    /// "Indices", "Weights", "Lines" and "Samples" of `node` (null: nothing).
    /// Missing scalars read as false and 0. Cells, rows and resolution are
    /// replaced only by a complete, consistent set whose sample indices all
    /// address the table's samples (when it has any); otherwise they keep
    /// their contents.
    static void readFromNode(const lumf::LumfBaseNode* node, ScatteredDataInterpolator& table);
    /// Writes the datasets above (null node: nothing). Empty arrays remove
    /// theirs; without samples an existing "Samples" stays.
    static void writeToNode(const ScatteredDataInterpolator& table, lumf::LumfBaseNode* node);

    /// The dataset arrays: three indices and three weights per cell, and the
    /// three fields per row (only when there are cells).
    void toArrays(std::vector<std::int32_t>& indices, std::vector<float>& weights,
        std::vector<std::int32_t>& rowFields) const;
};

/// Delaunay triangles and convex-hull facets of scattered points through
/// reentrant qhull, one qhull context per call, so calls on different
/// objects may run concurrently. qhull's messages go to the standard error
/// stream.
class ScatteredDataTriangulation {
public:
    ScatteredDataTriangulation() = default;
    explicit ScatteredDataTriangulation(std::vector<double> coordinates)
        : points(std::move(coordinates))
    {
    }

    /// dim coordinates per point.
    std::vector<double> points;
    std::vector<std::int32_t> triangles;
    std::vector<std::int32_t> hullEdges;

    /// The lower Delaunay simplices, dim + 1 point indices each. Throws
    /// std::invalid_argument "invalid point set" for at most dim + 1 points,
    /// std::runtime_error "qhull failed" or "non-simplicial facet".
    void delaunaySimplices(int dim, std::vector<std::int32_t>& out) const;
    /// The hull facets, dim point indices each (the hull edges in two
    /// dimensions). Throws std::invalid_argument "invalid point set" for at
    /// most dim points, and the runtime errors above.
    void convexHullFacets(int dim, std::vector<std::int32_t>& out) const;
};

} // namespace MIRAVEL::utils
