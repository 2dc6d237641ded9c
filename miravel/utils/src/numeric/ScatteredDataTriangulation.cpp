/*
 * Feeds the flat coordinate list `points`, `dim` values per point, to qhull and writes the point
 * indices of the resulting facets into a flat array. A Delaunay simplex takes dim + 1 indices and
 * a hull facet takes dim. Both methods make a QhullRun, check its status and then walk qhull's
 * facet list, which lives only as long as that run.
 */
#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/UtilsError.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cstdio>
#include <stdexcept>
#include <string>

namespace MIRAVEL::utils {

namespace {

/// One qhull context for one call; frees qhull's memory on every path.
class QhullRun {
public:
    QhullRun(const std::vector<double>& points, int dim, const char* command)
        : m_points(points)
    {
        // qh_new_qhull needs a zeroed context before its first use.
        qh_zero(&m_qh, stderr);
        // qhull takes its command as writable characters, so it gets a copy of the literal.
        std::string flags(command);
        const int pointCount = static_cast<int>(points.size() / std::size_t(dim));
        m_status = qh_new_qhull(
            &m_qh, dim, pointCount, m_points.data(), False, flags.data(), nullptr, stderr);
    }
    ~QhullRun()
    {
        // Long blocks go first: qh_memfreeshort then frees the short ones and reports what is
        // left.
        qh_freeqhull(&m_qh, !qh_ALL);
        int longRemaining = 0, totalRemaining = 0;
        qh_memfreeshort(&m_qh, &longRemaining, &totalRemaining);
        if (longRemaining || totalRemaining)
            std::fputs("warn: qhull failed to free all mem\n", stdout);
    }
    QhullRun(const QhullRun&) = delete;
    QhullRun& operator=(const QhullRun&) = delete;

    qhT* qh() { return &m_qh; }
    bool failed() const { return m_status != 0; }

private:
    std::vector<double> m_points; // qhull works on its own copy
    qhT m_qh;
    int m_status = 0;
};

void warnDegenerate()
{
    std::fputs("warn: degenerate facet\n", stdout);
}

} // namespace

void ScatteredDataTriangulation::delaunaySimplices(int dim, std::vector<std::int32_t>& out) const
{
    const std::size_t n = points.size() / std::size_t(dim);
    // qhull lifts the points by one dimension, where a first simplex needs dim + 2 points: in 2D,
    // 3 points throw and 4 pass.
    if (std::size_t(dim) + 1 >= n)
        throw UtilsErrorOf<std::invalid_argument>("invalid point set");
    QhullRun run(points, dim, dim <= 3 ? "qhull d Qt Qbb Qc Pp" : "qhull d Qt Qbb Qc Qx Pp");
    if (run.failed())
        throw UtilsErrorOf<std::runtime_error>("qhull failed");
    qhT* qh = run.qh();
    // Points on one circle, such as the corners of a square, may share one facet; this splits it
    // into simplices.
    qh_triangulate(qh);

    // The first pass counts the facets to size `out`. Upper Delaunay facets close the lifted hull
    // from above and are no part of the triangulation.
    std::size_t count = 0;
    facetT* facet;
    FORALLfacets
    {
        if (facet->upperdelaunay)
            continue;
        if (!facet->simplicial)
            throw UtilsErrorOf<std::runtime_error>("non-simplicial facet");
        ++count;
    }
    const std::size_t corners = std::size_t(dim) + 1;
    out.assign(corners * count, 0);
    std::size_t slot = 0;
    FORALLfacets
    {
        if (facet->upperdelaunay)
            continue;
        if (qh_setsize(qh, facet->vertices) != int(corners)) {
            // The slot keeps its zeros. In 2D that is a triangle 0, 0, 0 without area, which
            // `barycentric` refuses.
            warnDegenerate();
        } else {
            vertexT *vertex, **vertexp;
            std::size_t corner = 0;
            FOREACHvertex_(facet->vertices) out[slot + corner++] = qh_pointid(qh, vertex->point);
        }
        slot += corners;
    }
}

void ScatteredDataTriangulation::convexHullFacets(int dim, std::vector<std::int32_t>& out) const
{
    const std::size_t n = points.size() / std::size_t(dim);
    if (std::size_t(dim) >= n)
        throw UtilsErrorOf<std::invalid_argument>("invalid point set");
    // QJ joggles the input so that facets come out simplicial, which the loop below still checks.
    QhullRun run(points, dim, "qhull QJ Qci Tc");
    if (run.failed())
        throw UtilsErrorOf<std::runtime_error>("qhull failed");
    qhT* qh = run.qh();

    const auto corners = std::size_t(dim);
    out.assign(corners * std::size_t(qh->num_facets), 0);
    facetT* facet;
    FORALLfacets
    {
        if (!facet->simplicial)
            throw UtilsErrorOf<std::runtime_error>("non-simplicial facet");
    }
    std::size_t slot = 0;
    FORALLfacets
    {
        if (!facet->vertices || qh_setsize(qh, facet->vertices) != int(corners)) {
            // In 2D the slot stays 0, 0, an edge without length that makeHullLines skips.
            warnDegenerate();
        } else {
            // Top-oriented facets list their first two vertices swapped, so
            // that every facet keeps one orientation.
            for (std::size_t corner = 0; corner < corners; ++corner) {
                std::size_t from = corner;
                if (facet->toporient && corners >= 2 && corner < 2)
                    from = 1 - corner;
                const auto* vertex = static_cast<vertexT*>(facet->vertices->e[from].p);
                out[slot + corner] = qh_pointid(qh, vertex->point);
            }
        }
        slot += corners;
    }
}

} // namespace MIRAVEL::utils
