#include <miravel/utils/ScatteredDataInterpolator.h>

#include <lumf/node/LumfBaseNode.h>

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
    EXPECT_EQ(int(out.size()), count) << text;
    return out;
}

/// A scratch HDF5 file in the 1.8 format with one group, as a node.
class NodeFile {
public:
    NodeFile()
    {
        const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
        H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18);
        m_file
            = H5Fcreate((m_folder.path() / "node.h5").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
        H5Pclose(access);
        m_group = H5Gcreate2(m_file, "node", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    }
    ~NodeFile()
    {
        H5Gclose(m_group);
        H5Fclose(m_file);
    }
    NodeFile(const NodeFile&) = delete;
    NodeFile& operator=(const NodeFile&) = delete;

    lumf::LumfBaseNode node() const { return lumf::LumfBaseNode(m_group, false); }
    hid_t group() const { return m_group; }

private:
    test::ScratchFolder m_folder;
    hid_t m_file = -1;
    hid_t m_group = -1;
};

ScatteredDataInterpolator sampleTable()
{
    ScatteredDataInterpolator table;
    for (int k = 0; k < 10; ++k)
        table.cells.push_back(
            { { k % 6, (k + 1) % 6, (k + 2) % 6 }, { 0.5f, 0.25f, 0.25f + float(k) } });
    table.rows = { { 1, 2, 0 }, { 0, 4, 2 }, { 0, 3, 6 }, { 1, 1, 9 } };
    table.resolution = 4;
    table.interpolationType = 3;
    table.interpolationToZero = true;
    for (int s = 0; s < 6; ++s)
        table.samples.push_back({ 0.1f * float(s), 1.0f - 0.1f * float(s) });
    return table;
}

void expectSameCells(const ScatteredDataInterpolator& a, const ScatteredDataInterpolator& b)
{
    std::vector<std::int32_t> ia, ib, ra, rb;
    std::vector<float> wa, wb;
    a.toArrays(ia, wa, ra);
    b.toArrays(ib, wb, rb);
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.resolution, b.resolution);
}

template <typename T>
void writeDataset(lumf::LumfBaseNode& node, const char* name, const std::vector<T>& values,
    hid_t type, std::vector<std::uint64_t> dims = {})
{
    if (dims.empty())
        dims = { values.size() };
    ASSERT_TRUE(
        node.writeData(name, values.data(), type, sizeof(T), int(dims.size()), dims.data()));
}

} // namespace

TEST(ScatteredDataTriangulation, MatchesTheQhullPrograms)
{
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
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            grid.insert(grid.end(), { x + 0.01 * y * y, y + 0.013 * x * x });
    const ScatteredDataTriangulation triangulation(grid);
    std::vector<std::int32_t> expected;
    triangulation.delaunaySimplices(2, expected);
    std::vector<std::future<std::vector<std::int32_t>>> runs;
    for (int i = 0; i < 6; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            std::vector<std::int32_t> out;
            triangulation.delaunaySimplices(2, out);
            return out;
        }));
    for (auto& run : runs)
        EXPECT_EQ(run.get(), expected);

    const ScatteredDataTriangulation three({ 0, 0, 1, 0, 0, 1 });
    std::vector<std::int32_t> out;
    EXPECT_THROW(three.delaunaySimplices(2, out), std::invalid_argument);
    three.convexHullFacets(2, out);
    EXPECT_EQ(asSet(out, 2), (IndexSet { { 0, 1 }, { 0, 2 }, { 1, 2 } }));
    const ScatteredDataTriangulation two({ 0, 0, 1, 0 });
    EXPECT_THROW(two.convexHullFacets(2, out), std::invalid_argument);
}

TEST(ScatteredDataInterpolator, NodeRoundTrip)
{
    NodeFile file;
    lumf::LumfBaseNode node = file.node();
    const ScatteredDataInterpolator table = sampleTable();
    ScatteredDataInterpolator::writeToNode(table, &node);
    EXPECT_EQ(node.getDataSize("Indices"), 30u);
    EXPECT_EQ(node.getDataSize("Weights"), 30u);
    EXPECT_EQ(node.getDataSize("Lines"), 12u);
    EXPECT_EQ(node.getDataSize("Samples"), 12u);
    EXPECT_EQ(node.getDataRank("InterpolationType"), 1);

    ScatteredDataInterpolator read;
    ScatteredDataInterpolator::readFromNode(&node, read);
    expectSameCells(read, table);
    EXPECT_EQ(read.resolution, 4);
    EXPECT_EQ(read.interpolationType, 3);
    EXPECT_TRUE(read.interpolationToZero);
    ASSERT_EQ(read.samples.size(), 6u);
    EXPECT_EQ(read.samples[5].v, table.samples[5].v);

    // An empty table removes the arrays and writes zeros; samples stay.
    ScatteredDataInterpolator::writeToNode(ScatteredDataInterpolator(), &node);
    EXPECT_EQ(node.getDataRank("Indices"), 0);
    EXPECT_EQ(node.getDataRank("Weights"), 0);
    EXPECT_EQ(node.getDataRank("Lines"), 0);
    EXPECT_EQ(node.getDataSize("Samples"), 12u);
    std::int32_t value = -1;
    EXPECT_TRUE(node.readData("InterpolationType", &value, 1, H5T_NATIVE_INT32));
    EXPECT_EQ(value, 0);

    ScatteredDataInterpolator::readFromNode(nullptr, read); // nothing happens
    EXPECT_EQ(read.cells.size(), 10u);
}

TEST(ScatteredDataInterpolator, IncompleteOrInconsistentSetsLeaveTheCells)
{
    const ScatteredDataInterpolator before = sampleTable();
    std::vector<std::int32_t> indices, lines;
    std::vector<float> weights;
    before.toArrays(indices, weights, lines);

    struct Case {
        const char* what;
        std::function<void(lumf::LumfBaseNode&)> change;
    };
    const Case cases[] = {
        { "two-dimensional weights",
            [&](lumf::LumfBaseNode& node) {
                writeDataset(node, "Weights", weights, H5T_NATIVE_FLOAT, { 10, 3 });
            } },
        { "27 weights",
            [&](lumf::LumfBaseNode& node) {
                writeDataset(node, "Weights",
                    std::vector<float>(weights.begin(), weights.begin() + 27), H5T_NATIVE_FLOAT);
            } },
        { "no lines", [&](lumf::LumfBaseNode& node) { node.removeData("Lines"); } },
        { "index past the samples",
            [&](lumf::LumfBaseNode& node) {
                auto crafted = indices;
                crafted[4] = 6;
                writeDataset(node, "Indices", crafted, H5T_NATIVE_INT32);
            } },
        { "negative index",
            [&](lumf::LumfBaseNode& node) {
                auto crafted = indices;
                crafted[29] = -1;
                writeDataset(node, "Indices", crafted, H5T_NATIVE_INT32);
            } },
    };
    for (const Case& c : cases) {
        NodeFile file;
        lumf::LumfBaseNode node = file.node();
        ScatteredDataInterpolator other = before;
        other.cells.resize(3);
        other.rows.resize(1);
        other.resolution = 1;
        ScatteredDataInterpolator::writeToNode(other, &node);
        writeDataset(node, "Indices", indices, H5T_NATIVE_INT32);
        writeDataset(node, "Weights", weights, H5T_NATIVE_FLOAT);
        writeDataset(node, "Lines", lines, H5T_NATIVE_INT32);
        c.change(node);
        ScatteredDataInterpolator read = other;
        ScatteredDataInterpolator::readFromNode(&node, read);
        SCOPED_TRACE(c.what);
        expectSameCells(read, other);
    }
}

TEST(ScatteredDataInterpolator, ReadsHalfIndicesAndIgnoresASingleSampleValue)
{
    NodeFile file;
    lumf::LumfBaseNode node = file.node();
    ScatteredDataInterpolator table = sampleTable();
    table.samples.clear();
    ScatteredDataInterpolator::writeToNode(table, &node);
    // Indices stored as halves (0x4000 = 2.0, 0x3C00 = 1.0).
    const hid_t half = H5Tcopy(H5T_IEEE_F32LE);
    H5Tset_fields(half, 15, 10, 5, 0, 10);
    H5Tset_size(half, 2);
    H5Tset_precision(half, 16);
    H5Tset_ebias(half, 15);
    std::vector<std::uint16_t> halves(30, 0x3C00);
    halves[0] = 0x4000;
    node.removeData("Indices");
    writeDataset(node, "Indices", halves, half);
    H5Tclose(half);
    writeDataset(node, "Samples", std::vector<float> { 0.5f }, H5T_NATIVE_FLOAT);

    ScatteredDataInterpolator read;
    read.samples = { { 9.0f, 9.0f }, { 1, 1 }, { 2, 2 } };
    ScatteredDataInterpolator::readFromNode(&node, read);
    ASSERT_EQ(read.cells.size(), 10u);
    EXPECT_EQ(read.cells[0].indices[0], 2);
    EXPECT_EQ(read.cells[9].indices[2], 1);
    ASSERT_EQ(read.samples.size(), 3u);
    EXPECT_EQ(read.samples[0].u, 9.0f);
}

TEST(LumfBaseNode, ReadOnlyNodesRefuseChanges)
{
    NodeFile file;
    lumf::LumfBaseNode writable = file.node();
    writeDataset(writable, "Values", std::vector<float> { 1, 2 }, H5T_NATIVE_FLOAT);
    lumf::LumfBaseNode readOnly(file.group(), true);
    const std::int32_t one = 1;
    EXPECT_FALSE(readOnly.writeData("Other", &one, H5T_NATIVE_INT32, 4, 0, nullptr));
    EXPECT_FALSE(readOnly.removeData("Values"));
    EXPECT_FALSE(readOnly.setDataFlags("Values", 1));
    float values[2];
    EXPECT_TRUE(readOnly.readFloatData("Values", values, 2));
    EXPECT_FALSE(readOnly.readFloatData("Values", values, 1)); // count mismatch
    std::vector<std::int32_t> ints { 7 };
    EXPECT_FALSE(readOnly.readIntVector("Missing", ints));
    EXPECT_EQ(ints, std::vector<std::int32_t> { 7 });
}
