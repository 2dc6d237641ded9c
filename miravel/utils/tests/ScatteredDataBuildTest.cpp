/*
 * Checks how scattered samples on the parabolic disk become a table of interpolation cells. The
 * samples are triangulated first; a grid point inside their convex hull then gets the barycentric
 * weights of its triangle, and one between hull and rim gets two weights from the hull edge, kept
 * as an arc, that spans its azimuth. The helpers make sample sets, turn cells into maps from index
 * to weight, and fetch reference weights from a Python script. Sample order matters, because cells
 * and arcs refer to samples by index.
 */
#include <miravel/utils/ParabolicMap.h>
#include <miravel/utils/ScatteredDataInterpolator.h>

#include "TestTools.h"

#include <ov/base/ProgressListener.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

using namespace MIRAVEL::utils;
using Sample = ScatteredDataInterpolator::Sample;
using Row = ScatteredDataInterpolator::Row;

namespace {

constexpr double pi = 3.14159265358979323846;

double degrees(double value)
{
    return value * pi / 180.0;
}

/// The parabolic point of a direction given by its polar angle and azimuth.
Sample direction(double theta, double phi)
{
    // Half the tangent of half the polar angle puts 90 degrees on the rim at radius 0.5 and 60
    // degrees at about 0.289.
    const double radius = 0.5 * std::tan(theta / 2.0);
    return { float(0.5 + radius * std::cos(phi)), float(0.5 + radius * std::sin(phi)) };
}

/// The centre and a ring of directions at 60 degrees.
std::vector<Sample> centreAndRing(const std::vector<double>& azimuthsInDegrees)
{
    // The centre takes index 0, so the azimuth at position k of the list becomes sample k + 1. The
    // index checks in the tests below rely on this.
    std::vector<Sample> points { { 0.5f, 0.5f } };
    for (double azimuth : azimuthsInDegrees)
        points.push_back(direction(degrees(60), degrees(azimuth)));
    return points;
}

class RecordingListener final : public ov::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { progress.push_back(fraction); }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }

    std::vector<double> progress;
};

/// The sparse weights of one grid point: sample index -> weight.
using Weights = std::map<int, double>;

Weights weightsOf(const ScatteredDataInterpolator::Cell& cell)
{
    Weights out;
    // Weights are added, not assigned, because an index can occur twice in a cell: outside the
    // hull the unused third slot holds index 0 with weight 0 and must not overwrite a real weight
    // of sample 0.
    for (int k = 0; k < 3; ++k)
        out[cell.indices[k]] += cell.weights[k];
    return out;
}

/// The triangle-edge-tolerant difference: the largest weight difference over
/// the sample indices of both.
double largestDifference(const Weights& a, Weights b)
{
    double largest = 0;
    for (const auto& [index, weight] : a) {
        // Looking up a missing index in the map yields 0, so a weight found only in a counts in
        // full. Erasing the index leaves in b just the entries that a lacks, for the second loop.
        // This is why b is taken by value.
        largest = std::max(largest, std::abs(weight - b[index]));
        b.erase(index);
    }
    for (const auto& entry : b)
        largest = std::max(largest, std::abs(entry.second));
    return largest;
}

/// scipy's simplex and weights for each query point; -1 simplex (and no
/// weights) outside the hull. Empty when the script cannot run.
std::vector<std::pair<int, Weights>> scipyLocations(
    const std::vector<Sample>& samples, const std::vector<Sample>& queries)
{
    test::ScratchFolder scratch;
    {
        // The inner block closes the file before the script is started to read it.
        std::ofstream out(scratch / "points.txt");
        out << samples.size() << "\n";
        char line[64];
        for (const std::vector<Sample>* list : { &samples, &queries })
            for (const Sample& point : *list) {
                // Nine significant digits are enough to restore a float exactly, so the script
                // works on the same coordinates as the table.
                std::snprintf(line, sizeof line, "%.9g %.9g\n", point.u, point.v);
                out << line;
            }
    }
    const std::string text
        = test::capture("/usr/bin/python3 " UTILS_TEST_SOURCE_DIR "/tools/delaunay_weights.py "
                + test::quoted(scratch / "points.txt"),
            scratch.path());
    std::vector<std::pair<int, Weights>> out;
    std::istringstream lines(text);
    int simplex = 0;
    int indices[3];
    double weights[3];
    // Reading stops at the first line that does not parse, so empty output gives an empty result
    // and broken output a short one. The caller notices both by comparing sizes.
    while (lines >> simplex >> indices[0] >> indices[1] >> indices[2] >> weights[0] >> weights[1]
        >> weights[2]) {
        Weights location;
        // A query outside the hull still adds an entry, with an empty map, so that results stay in
        // step with the queries.
        if (simplex >= 0)
            for (int k = 0; k < 3; ++k)
                location[indices[k]] += weights[k];
        out.emplace_back(simplex, location);
    }
    return out;
}

/// The centres of the stored cells, in cell order.
std::vector<Sample> cellCentres(const ScatteredDataInterpolator& table)
{
    std::vector<Sample> out;
    const float size = float(table.resolution);
    // Walks rows and then their stored columns, the order in which the cells lie in the table, so
    // entry k here belongs to cell k.
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        for (int j = table.rows[i].first; j < table.rows[i].first + table.rows[i].count; ++j)
            out.push_back({ (float(j) + 0.5f) / size, (float(i) + 0.5f) / size });
    return out;
}

} // namespace

TEST(ScatteredDataInterpolatorBuild, StoresExactlyTheCellsInsideTheDiskRowByRow)
{
    ScatteredDataInterpolator table;
    table.resolution = 4;
    const auto ring = centreAndRing({ 0, 72, 144, 216, 288 });
    table.build(ring, nullptr);
    // Each entry is first column, column count and offset of the first cell. In row 0 the centre
    // of column 0 is 0.53 from the middle of the disk and falls outside 0.5, while column 1 at
    // 0.40 is inside. The offsets are the running sum of the counts: 0, 2, 6, 10.
    const std::vector<std::array<int, 3>> expected { { 1, 2, 0 }, { 0, 4, 2 }, { 0, 4, 6 },
        { 1, 2, 10 } };
    ASSERT_EQ(table.rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Row row = table.rows[i];
        EXPECT_EQ((std::array<int, 3> { row.first, row.count, row.offset }), expected[i]) << i;
    }
    EXPECT_EQ(table.cells.size(), 12u);
    EXPECT_EQ(table.samples.size(), ring.size());

    // At the decoders' resolution, with the progress every 50 rows.
    RecordingListener listener;
    table.resolution = 512;
    table.build(ring, &listener);
    // Close to the area of the disk in cells, pi * 256 * 256, or about 205887.
    EXPECT_EQ(table.cells.size(), 205892u);
    ASSERT_EQ(table.rows.size(), 512u);
    // Row 255 lies half a cell from the centre line. Its outermost cell centres are about 255.5005
    // cells from the middle, still less than 256, so the whole row is stored.
    EXPECT_EQ(table.rows[255].first, 0);
    EXPECT_EQ(table.rows[255].count, 512);
    const Row& last = table.rows.back();
    EXPECT_EQ(std::size_t(last.offset + last.count), table.cells.size());
    // One report of 0.05 comes before the rows. Rows 0, 50 and so on up to 500 then report (row +
    // 1) / 512, and 1.0 closes the list.
    std::vector<double> expectedProgress { 0.05 };
    for (int i = 0; i < 512; i += 50)
        expectedProgress.push_back((i + 1) / 512.0);
    expectedProgress.push_back(1.0);
    EXPECT_EQ(listener.progress, expectedProgress);
}

TEST(ScatteredDataInterpolatorBuild, MatchesScipyInsideTheHullAndSpansHullEdgesOutside)
{
    UTILS_REQUIRE_PROGRAM("/usr/bin/python3");
    // Importing the module is tried first, because a failing script would otherwise show up as a
    // size mismatch instead of a skipped test.
    if (!test::run("/usr/bin/python3 -c 'import scipy.spatial'"))
        GTEST_SKIP() << "python3-scipy is not installed";
    std::mt19937 random(25);
    // At 80 degrees a sample lies about 0.42 from the centre, which leaves a band of cells between
    // the hull and the rim at 0.5 for the second kind of check.
    std::uniform_real_distribution<double> polar(0.0, degrees(80));
    std::uniform_real_distribution<double> azimuth(0.0, 2 * pi);
    std::vector<Sample> angles(200);
    // Here a Sample carries polar angle and azimuth; the conversion below turns these into points
    // on the disk.
    for (Sample& sample : angles)
        sample = { float(polar(random)), float(azimuth(random)) };
    std::vector<Sample> points;
    convertPointRepresentation(angles, sphericalPoints, points, parabolicPoints);

    ScatteredDataInterpolator table;
    table.resolution = 64;
    // Without fading, the two weights outside the hull must sum to 1, as checked below.
    table.interpolationToZero = false;
    table.build(points, nullptr);
    const std::vector<Sample> centres = cellCentres(table);
    ASSERT_EQ(centres.size(), table.cells.size());
    const auto reference = scipyLocations(points, centres);
    ASSERT_EQ(reference.size(), centres.size());

    std::size_t insideHull = 0;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const ScatteredDataInterpolator::Cell& cell = table.cells[k];
        const auto& [simplex, weights] = reference[k];
        if (simplex >= 0) {
            ++insideHull;
            // The comparison goes by sample index and weight. The number of the triangle and the
            // order of its corners may differ between the two triangulations without changing the
            // interpolation.
            EXPECT_LT(largestDifference(weightsOf(cell), weights), 1e-5) << "cell " << k;
            continue;
        }
        // Outside the hull: the two ends of a hull edge, without fading
        // summing to 1.
        EXPECT_EQ(cell.indices[2], 0) << "cell " << k;
        EXPECT_EQ(cell.weights[2], 0.0f) << "cell " << k;
        EXPECT_GE(std::min(cell.weights[0], cell.weights[1]), 0.0f) << "cell " << k;
        EXPECT_NEAR(cell.weights[0] + cell.weights[1], 1.0f, 1e-6) << "cell " << k;
    }
    // Both kinds of cell are exercised.
    EXPECT_GT(insideHull, centres.size() / 2);
    // Both bounds are needed: were all cells inside or all outside, one of the two branches above
    // would never have been tested.
    EXPECT_LT(insideHull, centres.size());
}

TEST(ScatteredDataTriangulation, ArcsCrossingAzimuthZeroEndAboveTwoPi)
{
    // A hull edge from 350 to 10 degrees.
    const auto points = centreAndRing({ 10, 90, 180, 270, 350 });
    ScatteredDataTriangulation triangulation;
    triangulation.setPoints(points);
    // The five ring samples form the hull, giving one arc for each edge; the centre lies inside
    // and adds none.
    ASSERT_EQ(triangulation.arcs.size(), 5u);
    const auto crossing = std::find_if(triangulation.arcs.begin(), triangulation.arcs.end(),
        [](const auto& arc) { return arc.endAzimuth > 2 * pi; });
    ASSERT_NE(crossing, triangulation.arcs.end());
    // The arc runs from 350 to 370 degrees instead of back to 10, so its start stays below its end
    // and a plain range test can find an azimuth in it.
    EXPECT_NEAR(crossing->startAzimuth, degrees(350), 1e-5);
    EXPECT_NEAR(crossing->endAzimuth, degrees(370), 1e-5);
    EXPECT_NEAR(crossing->startPolar, degrees(60), 1e-5);
    EXPECT_EQ(crossing->startIndex, 5);
    EXPECT_EQ(crossing->endIndex, 1);
    for (const auto& arc : triangulation.arcs)
        EXPECT_LT(arc.startAzimuth, arc.endAzimuth);

    // Outside cells at azimuth 5 degrees use that arc through 365 degrees;
    // with fading, the weights fall linearly from the hull to the rim along
    // the ray from the centre. The hull edge lies at 0.5 tan 30 cos 10
    // degrees from the centre.
    const double hullRadius
        = 0.5 * std::tan(degrees(30)) * std::cos(degrees(10)) / std::cos(degrees(5));
    struct Case {
        double theta;
        bool fade;
    };
    for (const Case c : { Case { degrees(80), false }, Case { degrees(80), true },
             Case { degrees(70), true }, Case { degrees(90), true } }) {
        const double rimDistance = 0.5 - 0.5 * std::tan(c.theta / 2);
        // The sum is 1 on the hull edge and 0 on the rim. At 80 degrees it is about 0.080 / 0.215
        // = 0.37, and at 90 degrees the rim distance is 0 and both weights vanish.
        const double sum = c.fade ? rimDistance / (0.5 - hullRadius) : 1.0;
        // The flag is read when a cell is filled, so it can be switched without setting the points
        // again.
        triangulation.fadeToZero = c.fade;
        ScatteredDataInterpolator::Cell cell {};
        triangulation.interpolationEntry(direction(c.theta, degrees(5)), cell);
        EXPECT_EQ((std::array<int, 3> { cell.indices[0], cell.indices[1], cell.indices[2] }),
            (std::array<int, 3> { 5, 1, 0 }));
        // Azimuth 365 is 15 of the 20 degrees along the arc, so sample 1 at its end gets 0.75 and
        // sample 5 at its start 0.25.
        EXPECT_NEAR(cell.weights[0], 0.25 * sum, 1e-5) << c.theta;
        EXPECT_NEAR(cell.weights[1], 0.75 * sum, 1e-5) << c.theta;
        EXPECT_EQ(cell.weights[2], 0.0f);
    }
}

TEST(ScatteredDataTriangulation, PointsOnASharedEdgeBelongToBothTriangles)
{
    // Dyadic coordinates keep the edge's midpoint exact.
    ScatteredDataTriangulation triangulation;
    triangulation.setPoints(
        { { 0.25f, 0.25f }, { 0.75f, 0.25f }, { 0.25f, 0.75f }, { 0.8125f, 0.8125f } });
    // Two triangles of three indices each, sharing the edge between samples 1 and 2.
    ASSERT_EQ(triangulation.triangles.size(), 6u);
    const Sample onEdge { 0.5f, 0.5f }; // between samples 1 and 2
    // A step of 1e-6 towards sample 3 is enough to leave the triangle of sample 0.
    const Sample across { 0.5f, 0.5f + 1e-6f };
    int holding = 0;
    for (int triangle = 0; triangle < 2; ++triangle) {
        std::array<float, 3> weights {};
        ASSERT_TRUE(triangulation.barycentric(onEdge, triangle, weights)) << triangle;
        Weights byIndex;
        for (int k = 0; k < 3; ++k)
            byIndex[triangulation.triangles[std::size_t(3 * triangle + k)]] = weights[k];
        // The third corner's weight must be 0 within the tolerance, since its index is missing
        // from the expected map and counts as 0 there.
        EXPECT_LT(largestDifference(byIndex, { { 1, 0.5 }, { 2, 0.5 } }), 1e-7);
        // Only the point beside the edge is counted, and exactly one triangle must accept it. A
        // tolerance wide enough to take it into both would fail here.
        holding += triangulation.barycentric(across, triangle, weights);
    }
    EXPECT_EQ(holding, 1);

    ScatteredDataInterpolator::Cell cell {};
    triangulation.interpolationEntry(onEdge, cell);
    EXPECT_LT(largestDifference(weightsOf(cell), { { 1, 0.5 }, { 2, 0.5 } }), 1e-7);
    EXPECT_GE(triangulation.lastTriangle, 0);
    EXPECT_EQ(triangulation.findTriangle({ 0.26f, 0.26f }) >= 0, true);
    // The hull starts at u = 0.25, so this point lies left of it and no triangle is found.
    EXPECT_EQ(triangulation.findTriangle({ 0.1f, 0.9f }), -1);

    triangulation.clear();
    EXPECT_TRUE(triangulation.points.empty() && triangulation.triangles.empty()
        && triangulation.arcs.empty() && triangulation.samples.empty());
}

TEST(ScatteredDataInterpolatorBuild, FailedOrTooSmallBuildsLeaveNoStaleRows)
{
    const auto ring = centreAndRing({ 0, 72, 144, 216, 288 });
    // Starts from a table known to hold cells, so that finding it empty later is an effect of the
    // build under test.
    const auto built = [&] {
        ScatteredDataInterpolator table;
        table.resolution = 8;
        table.build(ring, nullptr);
        EXPECT_FALSE(table.cells.empty());
        return table;
    };
    const auto expectThrows = [](auto&& call, const char* text) {
        try {
            call();
            // A missing exception is recorded as a failure of its own; without this line the
            // helper would pass silently.
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };

    // Fewer than 3 points: only the cells and rows go.
    ScatteredDataInterpolator table = built();
    // Two points are not an error: the call returns normally, and the samples of the earlier build
    // stay.
    table.build({ { 0.5f, 0.5f }, { 0.6f, 0.5f } }, nullptr);
    EXPECT_TRUE(table.cells.empty());
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(table.samples.size(), ring.size());

    table = built();
    expectThrows(
        [&] {
            table.build({ { 0.5f, 0.5f }, { 0.6f, 0.5f }, { 0.5f, 0.6f } }, nullptr);
        },
        "invalid point set");
    EXPECT_TRUE(table.cells.empty());
    EXPECT_TRUE(table.rows.empty());
    // The message and the type are checked by separate calls, as the helper catches any
    // std::exception. This second call also shows that a table already emptied fails in the same
    // way.
    EXPECT_THROW(table.build({ { 0.5f, 0.5f }, { 0.6f, 0.5f }, { 0.5f, 0.6f } }, nullptr),
        std::invalid_argument);

    // Samples off to one side leave azimuths that no hull edge covers.
    table = built();
    // Seen from the centre at 0.5, these samples cover azimuths of only about 14 to 76 degrees.
    // The triangulation itself succeeds, and the build fails later, when cells in other directions
    // find no arc.
    expectThrows(
        [&] {
            table.build(
                { { 0.6f, 0.6f }, { 0.9f, 0.6f }, { 0.6f, 0.9f }, { 0.85f, 0.85f } }, nullptr);
        },
        "Lowinterp not completely filled");
    EXPECT_THROW(
        table.build({ { 0.6f, 0.6f }, { 0.9f, 0.6f }, { 0.6f, 0.9f }, { 0.85f, 0.85f } }, nullptr),
        std::runtime_error);
    EXPECT_TRUE(table.cells.empty());
    EXPECT_TRUE(table.rows.empty());
}
