#pragma once

#include <cstdint>
#include <vector>

namespace MIRAVEL::utils {

/// The sparse hemisphere lookup table over the parabolic map: for every grid
/// cell inside the hemisphere the three sample indices and barycentric
/// weights of the Delaunay triangle holding the cell's direction. A plain
/// value type; filled by a build or read from a material file, then only read (readers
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
