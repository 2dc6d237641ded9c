/*
 * Compares the raw triangulation with the command line programs of Qhull and runs it from several
 * threads. Points are given as a flat list of x and y, and results come back as flat lists of
 * indices, three for a triangle and two for a hull edge. The helpers turn both sides into sets of
 * sorted groups, so the order of facets and of their corners does not matter.
 */
#include <miravel/utils/ScatteredDataInterpolator.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <future>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace MIRAVEL::utils;

namespace {

using IndexSet = std::set<std::vector<int>>;

/// Groups of `size` indices, each sorted, as a set.
IndexSet asSet(const std::vector<std::int32_t>& flat, std::size_t size)
{
    IndexSet out;
    // An incomplete group at the end is left out instead of read past the end.
    for (std::size_t i = 0; i + size <= flat.size(); i += size) {
        std::vector<int> group(
            flat.begin() + std::ptrdiff_t(i), flat.begin() + std::ptrdiff_t(i + size));
        std::sort(group.begin(), group.end());
        out.insert(group);
    }
    return out;
}

/// The index lines ("i" output) of a qhull program run on 2-D points.
IndexSet runQhullProgram(const std::string& command, const std::vector<double>& points)
{
    test::ScratchFolder folder;
    const auto input = folder.path() / "points.txt";
    {
        std::ofstream out(input);
        // The input format is the dimension, the number of points, then the coordinates. The
        // stream prints six significant digits, enough for the short decimals used here; longer
        // values would reach the program rounded.
        out << "2\n" << points.size() / 2 << "\n";
        for (std::size_t i = 0; i < points.size(); i += 2)
            out << points[i] << " " << points[i + 1] << "\n";
    }
    const std::string line = command + " < " + input.string();
    FILE* pipe = ::popen(line.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    if (pipe)
        ::pclose(pipe);
    std::istringstream stream(text);
    int count = 0;
    stream >> count;
    IndexSet out;
    std::string row;
    // Takes the rest of the line that held the count, so the loop starts with the first line of
    // indices.
    std::getline(stream, row);
    while (std::getline(stream, row)) {
        std::istringstream fields(row);
        std::vector<int> group;
        for (int index; fields >> index;)
            group.push_back(index);
        std::sort(group.begin(), group.end());
        if (!group.empty())
            out.insert(group);
    }
    // The count printed by the program must match the number of distinct groups, which also
    // exposes duplicates and cut-off output.
    EXPECT_EQ(int(out.size()), count) << text;
    return out;
}

} // namespace

TEST(ScatteredDataInterpolator, ANewTableHasTheDecodersResolutionAndFadesToZero)
{
    const ScatteredDataInterpolator table;
    EXPECT_EQ(table.resolution, 512);
    EXPECT_TRUE(table.interpolationToZero);
    EXPECT_EQ(table.interpolationType, 0);
    EXPECT_TRUE(table.cells.empty() && table.rows.empty() && table.samples.empty());
}

TEST(ScatteredDataTriangulation, MatchesTheQhullPrograms)
{
    // Four corners of a slightly skewed square, each on the hull: two triangles and four edges.
    const ScatteredDataTriangulation triangulation({ 0, 0, 1, 0.1, 0.9, 1, -0.1, 0.8 });
    std::vector<std::int32_t> triangles, edges;
    triangulation.delaunaySimplices(2, triangles);
    triangulation.convexHullFacets(2, edges);
    EXPECT_EQ(triangles.size(), 6u);
    EXPECT_EQ(edges.size(), 8u);
    // The program refuses Qbb (its default) and Qc (which only keeps
    // coplanar points, not listed by "i").
    EXPECT_EQ(asSet(triangles, 3), runQhullProgram("qdelaunay Qt i", triangulation.points));
    EXPECT_EQ(asSet(edges, 2), runQhullProgram("qconvex i", triangulation.points));
}

TEST(ScatteredDataTriangulation, RunsConcurrentlyAndRejectsTooFewPoints)
{
    std::vector<double> grid;
    // The quadratic terms bend the grid. In an even grid the four corners of a square lie on one
    // circle, so either diagonal would be a valid triangulation.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            grid.insert(grid.end(), { x + 0.01 * y * y, y + 0.013 * x * x });
    const ScatteredDataTriangulation triangulation(grid);
    std::vector<std::int32_t> expected;
    triangulation.delaunaySimplices(2, expected);
    std::vector<std::future<std::vector<std::int32_t>>> runs;
    // The tasks share the one const triangulation by reference and write to their own vectors.
    // Calling get on each future below ends them before the triangulation is destroyed.
    for (int i = 0; i < 6; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            std::vector<std::int32_t> out;
            triangulation.delaunaySimplices(2, out);
            return out;
        }));
    // The vectors are compared as they are, so even the order of the triangles must not vary
    // between threads.
    for (auto& run : runs)
        EXPECT_EQ(run.get(), expected);

    // Three points are too few for the triangulation but enough for a hull, which needs at least
    // three.
    const ScatteredDataTriangulation three({ 0, 0, 1, 0, 0, 1 });
    std::vector<std::int32_t> out;
    EXPECT_THROW(three.delaunaySimplices(2, out), std::invalid_argument);
    three.convexHullFacets(2, out);
    EXPECT_EQ(asSet(out, 2), (IndexSet { { 0, 1 }, { 0, 2 }, { 1, 2 } }));
    const ScatteredDataTriangulation two({ 0, 0, 1, 0 });
    EXPECT_THROW(two.convexHullFacets(2, out), std::invalid_argument);
}
