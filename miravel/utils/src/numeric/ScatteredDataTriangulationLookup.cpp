/*
 * Turns a point of the map into a Cell of three sample indices and weights. setPoints must run
 * first; it builds triangles and hull edges, then the arcs and hull lines derived from those
 * edges. interpolationEntry asks `locate` for a triangle and its barycentric weights, and outside
 * the hull blends the two ends of the arc that covers the point's azimuth. `lastTriangle` carries
 * over between queries, so a lookup changes the object.
 */
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/UtilsError.h>

#include "FullTurn.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

/// Ten double epsilons: grid points on a shared edge still count as inside.
constexpr double insideTolerance = -2.220446049250313e-15;
/// Far beyond what the tolerance above and qhull's joggled hull can move:
/// no triangle holds a point this far outside a hull edge.
constexpr double outsideHullMargin = 1e-7;

struct Point {
    double x;
    double y;
};

Point operator-(const Point& a, const Point& b)
{
    return { a.x - b.x, a.y - b.y };
}

// Zero when the vectors are parallel; the sign tells on which side of `a` the vector `b` lies.
double cross(const Point& a, const Point& b)
{
    return a.x * b.y - a.y * b.x;
}

double length(const Point& a)
{
    return std::hypot(a.x, a.y);
}

Point toPoint(const ScatteredDataInterpolator::Sample& sample)
{
    return { sample.u, sample.v };
}

/// The arc of the hull edge a-b: from the smaller azimuth the shorter way
/// round, so an edge crossing azimuth 0 ends above 2 pi.
ScatteredDataTriangulation::HullArc makeArc(
    const SphericalAngles& a, std::int32_t indexA, const SphericalAngles& b, std::int32_t indexB)
{
    const float pa = a.phi, pb = b.phi, ta = a.theta, tb = b.theta;
    if (pa > pb) {
        // With pa = 6.0 and pb = 0.2 the way over azimuth 0 is 0.483 long and the direct way 5.8,
        // so the arc runs from 6.0 to about 6.483.
        if (pb + twoPi - pa > pa - pb)
            return { pb, pa, tb, ta, indexB, indexA };
        // The small addition widens the arc's end, so an azimuth rounded to just past pb + 2 pi is
        // still covered.
        return { pa, pb + twoPi + 0.000001f, ta, tb, indexA, indexB };
    }
    if (pa + twoPi - pb > pb - pa)
        return { pa, pb, ta, tb, indexA, indexB };
    return { pb, pa + twoPi, tb, ta, indexB, indexA };
}

} // namespace

// The order of the calls matters: `triangulate` reads `points`, and the two after it read
// `hullEdges` and `samples`.
void ScatteredDataTriangulation::setPoints(const std::vector<Sample>& samplePoints)
{
    samples = samplePoints;
    points.clear();
    points.reserve(2 * samples.size());
    for (const Sample& sample : samples)
        points.insert(points.end(), { sample.u, sample.v });
    triangulate();
    makeArcs();
    makeHullLines();
}

void ScatteredDataTriangulation::triangulate()
{
    delaunaySimplices(2, triangles);
    convexHullFacets(2, hullEdges);
}

void ScatteredDataTriangulation::makeArcs()
{
    arcs.clear();
    arcs.reserve(hullEdges.size() / 2);
    for (std::size_t i = 0; i + 1 < hullEdges.size(); i += 2) {
        const std::int32_t a = hullEdges[i], b = hullEdges[i + 1];
        const Sample& sampleA = samples[std::size_t(a)];
        const Sample& sampleB = samples[std::size_t(b)];
        arcs.push_back(makeArc(parabolicToSpherical(sampleA.u, sampleA.v), a,
            parabolicToSpherical(sampleB.u, sampleB.v), b));
    }
}

void ScatteredDataTriangulation::makeHullLines()
{
    m_hullLines.clear();
    if (samples.empty())
        return;
    // The mean of the samples lies inside their hull, whatever way round
    // qhull lists the edges.
    Point inside { 0.0, 0.0 };
    for (const Sample& sample : samples)
        inside = { inside.x + sample.u, inside.y + sample.v };
    inside = { inside.x / double(samples.size()), inside.y / double(samples.size()) };
    for (std::size_t i = 0; i + 1 < hullEdges.size(); i += 2) {
        const Point a = toPoint(samples[std::size_t(hullEdges[i])]);
        const Point edge = toPoint(samples[std::size_t(hullEdges[i + 1])]) - a;
        const double edgeLength = length(edge);
        // Two corners in the same place give no direction to normalise.
        if (edgeLength == 0.0)
            continue;
        // The normal is the unit edge turned by a quarter, so normal * p - offset is the signed
        // distance of p from the line.
        HullLine line { edge.y / edgeLength, -edge.x / edgeLength, 0.0 };
        line.offset = line.normalX * a.x + line.normalY * a.y;
        // Negating all three values keeps the line but turns the normal outward. For the edge (1,
        // 0) to (0, 0) the normal is (0, 1); a mean at (0.5, 0.5) gives 0.5 > 0, so it becomes (0,
        // -1).
        if (line.normalX * inside.x + line.normalY * inside.y > line.offset)
            line = { -line.normalX, -line.normalY, -line.offset };
        m_hullLines.push_back(line);
    }
}

// The hull is convex, so lying beyond a single line is enough. Without hull lines the answer is
// false and `locate` walks the triangles.
bool ScatteredDataTriangulation::isClearlyOutsideHull(const Sample& point) const
{
    return std::any_of(m_hullLines.begin(), m_hullLines.end(), [&](const HullLine& line) {
        return line.normalX * point.u + line.normalY * point.v - line.offset > outsideHullMargin;
    });
}

// Leaves `weights` untouched when it returns false.
bool ScatteredDataTriangulation::barycentric(
    const Sample& point, int triangle, std::array<float, 3>& weights) const
{
    if (triangle < 0 || std::size_t(triangle) >= triangles.size() / 3)
        return false;
    const std::size_t first = 3 * std::size_t(triangle);
    const auto corner = [&](std::size_t k) {
        const std::size_t index = std::size_t(triangles[first + k]);
        return Point { points[2 * index], points[2 * index + 1] };
    };
    const Point p0 = corner(0);
    const Point e1 = corner(1) - p0;
    const Point e2 = corner(2) - p0;
    const Point d = toPoint(point) - p0;
    const double det = cross(e1, e2);
    // The corners lie on one line, or the slot is a degenerate one.
    if (det == 0.0)
        return false;
    // Solves d = w1 * e1 + w2 * e2 by Cramer's rule. With e1 = (1, 0), e2 = (0, 1) and d = (0.25,
    // 0.5), det is 1, w1 is 0.25, w2 is 0.5 and w0 is 0.25.
    const double w1 = cross(d, e2) / det;
    const double w2 = cross(e1, d) / det;
    const double w0 = 1.0 - w1 - w2;
    // Written as a negated test so that NaN weights are refused too.
    if (!(w0 >= insideTolerance && w1 >= insideTolerance && w2 >= insideTolerance))
        return false;
    weights = { float(w0), float(w1), float(w2) };
    return true;
}

int ScatteredDataTriangulation::locate(const Sample& point, std::array<float, 3>& weights)
{
    const int count = int(triangles.size() / 3);
    // setPoints does not reset `lastTriangle`, so an index from an earlier, larger set must be
    // checked against the count.
    if (lastTriangle >= 0 && lastTriangle < count && barycentric(point, lastTriangle, weights))
        return lastTriangle;
    // The walk would test every triangle in vain.
    if (isClearlyOutsideHull(point))
        return -1;
    // Neighbouring grid points mostly fall in the same or a nearby triangle;
    // walking on from the last one keeps the search short.
    const int start = lastTriangle >= 0 ? lastTriangle + 1 : 0;
    for (int k = 0; k < count; ++k) {
        // Wraps round: with 10 triangles and 8 as the last one, the walk visits 9, 0, 1 and so on
        // up to 8.
        const int triangle = (start + k) % count;
        if (barycentric(point, triangle, weights)) {
            lastTriangle = triangle;
            return triangle;
        }
    }
    // A miss leaves `lastTriangle` alone, so the next search resumes from there.
    return -1;
}

// Moves `lastTriangle` just as interpolationEntry does.
int ScatteredDataTriangulation::findTriangle(const Sample& point)
{
    std::array<float, 3> weights {};
    return locate(point, weights);
}

// May raise `azimuth` by a full turn to match the arc found; the caller must go on with the
// changed value. Throws when the arcs leave a gap at this azimuth.
const ScatteredDataTriangulation::HullArc& ScatteredDataTriangulation::arcAround(
    float& azimuth) const
{
    const auto covers = [](const HullArc& arc, float phi) {
        return arc.startAzimuth <= phi && phi <= arc.endAzimuth;
    };
    for (const HullArc& arc : arcs)
        if (covers(arc, azimuth))
            return arc;
    // An arc from 6.0 to 6.483 misses azimuth 0.1 but covers 6.383.
    const float turned = azimuth + twoPi;
    for (const HullArc& arc : arcs)
        if (covers(arc, turned)) {
            azimuth = turned;
            return arc;
        }
    throw UtilsErrorOf<std::runtime_error>("Lowinterp not completely filled");
}

// Falls from 1 at the hull edge to 0 at the rim of the disk, radius 0.5, along the ray from the
// centre through the point.
float ScatteredDataTriangulation::fadeFactor(const HullArc& arc, const Sample& point) const
{
    const Point centre { 0.5, 0.5 };
    const Point p = toPoint(point);
    const Point a = toPoint(samples[std::size_t(arc.startIndex)]);
    const Point edge = toPoint(samples[std::size_t(arc.endIndex)]) - a;
    const Point ray = p - centre;
    const double det = cross(edge, ray);
    // Stays (0, 0) when the ray runs parallel to the edge. That is 0.707 from the centre, so the
    // divisor below is negative and the clamp gives 1.
    Point hit { 0.0, 0.0 };
    if (std::abs(det) >= 1e-15) {
        // Crossing a + s * edge = centre + t * ray with `ray` removes t and leaves s.
        const double s = cross(centre - a, ray) / det;
        hit = { a.x + s * edge.x, a.y + s * edge.y };
    }
    // A point at radius 0.45 beyond a hull at 0.4 gets 1 - 0.05 / 0.1 = 0.5.
    const double fromHull = length(hit - p);
    const double hullRadius = length(hit - centre);
    // Within [0, 1] whenever the centre lies inside the hull; the clamp keeps
    // the weights sane when it does not.
    return float(std::clamp(1.0 - fromHull / (0.5 - hullRadius), 0.0, 1.0));
}

void ScatteredDataTriangulation::interpolationEntry(const Sample& point, Cell& entry)
{
    std::array<float, 3> weights {};
    const int triangle = locate(point, weights);
    if (triangle >= 0) {
        const std::size_t first = 3 * std::size_t(triangle);
        for (std::size_t k = 0; k < 3; ++k) {
            entry.indices[k] = triangles[first + k];
            entry.weights[k] = weights[k];
        }
        return;
    }
    float azimuth = parabolicToSpherical(point.u, point.v).phi;
    const HullArc& arc = arcAround(azimuth);
    const float span = arc.endAzimuth - arc.startAzimuth;
    // A radial hull edge spans no azimuth: take its start rather than 0 / 0.
    const float t = span > 0.0f ? (azimuth - arc.startAzimuth) / span : 0.0f;
    float startWeight = 1.0f - t, endWeight = t;
    if (fadeToZero) {
        const float fade = fadeFactor(arc, point);
        startWeight *= fade;
        endWeight *= fade;
    }
    // The third corner is index 0 with weight 0, so it adds nothing. Without fading the weights
    // sum to 1.
    entry = { { arc.startIndex, arc.endIndex, 0 }, { startWeight, endWeight, 0.0f } };
}

void ScatteredDataTriangulation::clear()
{
    samples = {};
    points = {};
    triangles = {};
    hullEdges = {};
    arcs = {};
    m_hullLines = {};
    // Goes with the triangles: the next search starts at triangle 0.
    lastTriangle = -1;
}

} // namespace MIRAVEL::utils
