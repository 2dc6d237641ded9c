/*
 * Writes a small interpolation table into the root node of a scratch file, reads it back and
 * compares the two. Single arrays are then spoiled in turn, to show that the reader takes indices,
 * weights and lines together or leaves the caller's cells alone. Samples are handled apart:
 * writing an empty table keeps the stored ones, and a stored array too short for a pair keeps the
 * caller's. The last test reopens a file read-only and checks that its node refuses changes.
 */
#include <lumf/loaders/HemisphereLutNodeIo.h>

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include "TestTools.h"

#include <hdf5.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using lumf::readHemisphereLut;
using lumf::writeHemisphereLut;
using MIRAVEL::utils::ScatteredDataInterpolator;

namespace {

/// A scratch material file; its root node stands for a lookup-table node.
class NodeFile {
public:
    NodeFile()
        : m_file(std::make_unique<lumf::LumfFile>(path(), true, false, false))
    {
    }
    lumf::LumfBaseNode& node() const { return *m_file->getRootNode(); }
    /// Closes the file and opens it again read-only.
    void reopenReadOnly()
    {
        // The reset must come first: make_unique runs before the assignment releases the old
        // object, so the file would otherwise be opened again while still open for writing. Call
        // node() again afterwards, as the old reference belongs to the closed file.
        m_file.reset();
        m_file = std::make_unique<lumf::LumfFile>(path(), false, true, false);
    }

private:
    std::filesystem::path path() const { return m_folder / "node.lumf"; }

    // Declared before m_file because the constructor calls path(), which reads it, and because
    // members are destroyed in reverse order: the file closes before its folder goes.
    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<lumf::LumfFile> m_file;
};

// Ten cells give 30 indices and 30 weights, four rows give 12 integers and six samples give 12
// floats. Indices wrap at 6 to stay within the samples: k = 9 gives 3, 4, 5. Adding k to the last
// weight makes the cells differ, so a shifted array shows up.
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

// Compares the flattened arrays and the resolution. Samples and the two interpolation settings are
// left to the calling test.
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

// Empty dims mean one dimension as long as values. A failed ASSERT_TRUE returns from this helper
// alone, so the calling test goes on.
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

TEST(HemisphereLutNodeIo, NodeRoundTrip)
{
    NodeFile file;
    lumf::LumfBaseNode& node = file.node();
    const ScatteredDataInterpolator table = sampleTable();
    writeHemisphereLut(table, &node);
    EXPECT_EQ(node.getDataSize("Indices"), 30u);
    EXPECT_EQ(node.getDataSize("Weights"), 30u);
    EXPECT_EQ(node.getDataSize("Lines"), 12u);
    EXPECT_EQ(node.getDataSize("Samples"), 12u);
    EXPECT_EQ(node.getDataRank("InterpolationType"), 1);

    ScatteredDataInterpolator read;
    readHemisphereLut(&node, read);
    expectSameCells(read, table);
    EXPECT_EQ(read.resolution, 4);
    EXPECT_EQ(read.interpolationType, 3);
    EXPECT_TRUE(read.interpolationToZero);
    ASSERT_EQ(read.samples.size(), 6u);
    EXPECT_EQ(read.samples[5].v, table.samples[5].v);

    // An empty table removes the arrays and writes zeros; samples stay.
    writeHemisphereLut(ScatteredDataInterpolator(), &node);
    EXPECT_EQ(node.getDataRank("Indices"), 0);
    EXPECT_EQ(node.getDataRank("Weights"), 0);
    EXPECT_EQ(node.getDataRank("Lines"), 0);
    EXPECT_EQ(node.getDataSize("Samples"), 12u);
    // Starts at -1 so that the zero below must come from the file.
    std::int32_t value = -1;
    EXPECT_TRUE(node.readData("InterpolationType", &value, 1, H5T_NATIVE_INT32));
    EXPECT_EQ(value, 0);

    readHemisphereLut(nullptr, read); // nothing happens
    EXPECT_EQ(read.cells.size(), 10u);
}

TEST(HemisphereLutNodeIo, IncompleteOrInconsistentSetsLeaveTheCells)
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
                // The count of 30 still matches, so the rank alone gives this one away.
                writeDataset(node, "Weights", weights, H5T_NATIVE_FLOAT, { 10, 3 });
            } },
        { "27 weights",
            [&](lumf::LumfBaseNode& node) {
                // 27 is a multiple of three and makes nine whole cells; the mismatch is with the
                // ten cells in Indices.
                writeDataset(node, "Weights",
                    std::vector<float>(weights.begin(), weights.begin() + 27), H5T_NATIVE_FLOAT);
            } },
        { "no lines", [&](lumf::LumfBaseNode& node) { node.removeData("Lines"); } },
        { "index past the samples",
            [&](lumf::LumfBaseNode& node) {
                auto crafted = indices;
                // Element 4 is the second index of cell 1. Six samples allow 0 to 5, so 6 is the
                // first value out of range.
                crafted[4] = 6;
                writeDataset(node, "Indices", crafted, H5T_NATIVE_INT32);
            } },
        { "negative index",
            [&](lumf::LumfBaseNode& node) {
                auto crafted = indices;
                // The very last element, which a check that stops early would miss.
                crafted[29] = -1;
                writeDataset(node, "Indices", crafted, H5T_NATIVE_INT32);
            } },
    };
    for (const Case& c : cases) {
        NodeFile file;
        lumf::LumfBaseNode& node = file.node();
        ScatteredDataInterpolator other = before;
        // Cut to three cells and one row, so that wrongly accepted arrays would show up as ten
        // cells and four rows.
        other.cells.resize(3);
        other.rows.resize(1);
        other.resolution = 1;
        // Supplies the samples and settings; the three full arrays written next form a complete
        // set until the case spoils one of them.
        writeHemisphereLut(other, &node);
        writeDataset(node, "Indices", indices, H5T_NATIVE_INT32);
        writeDataset(node, "Weights", weights, H5T_NATIVE_FLOAT);
        writeDataset(node, "Lines", lines, H5T_NATIVE_INT32);
        c.change(node);
        ScatteredDataInterpolator read = other;
        readHemisphereLut(&node, read);
        SCOPED_TRACE(c.what);
        expectSameCells(read, other);
    }
}

TEST(HemisphereLutNodeIo, ReadsHalfIndicesAndIgnoresASingleSampleValue)
{
    NodeFile file;
    lumf::LumfBaseNode& node = file.node();
    ScatteredDataInterpolator table = sampleTable();
    table.samples.clear();
    writeHemisphereLut(table, &node);
    // Indices stored as halves (0x4000 = 2.0, 0x3C00 = 1.0).
    const hid_t halfType = H5Tcopy(H5T_IEEE_F32LE);
    // Sign at bit 15, five exponent bits from bit 10, ten mantissa bits from bit 0. The fields
    // move before the size shrinks to two bytes, because they must fit inside it. With a bias of
    // 15, 0x4000 has exponent 16 and so means 2^1.
    H5Tset_fields(halfType, 15, 10, 5, 0, 10);
    H5Tset_size(halfType, 2);
    H5Tset_precision(halfType, 16);
    H5Tset_ebias(halfType, 15);
    std::vector<std::uint16_t> halves(30, 0x3C00);
    halves[0] = 0x4000;
    node.removeData("Indices");
    writeDataset(node, "Indices", halves, halfType);
    H5Tclose(halfType);
    // One value is half a pair and makes no sample, so the three already in the target must
    // survive.
    writeDataset(node, "Samples", std::vector<float> { 0.5f }, H5T_NATIVE_FLOAT);

    ScatteredDataInterpolator read;
    read.samples = { { 9.0f, 9.0f }, { 1, 1 }, { 2, 2 } };
    readHemisphereLut(&node, read);
    ASSERT_EQ(read.cells.size(), 10u);
    EXPECT_EQ(read.cells[0].indices[0], 2);
    EXPECT_EQ(read.cells[9].indices[2], 1);
    ASSERT_EQ(read.samples.size(), 3u);
    EXPECT_EQ(read.samples[0].u, 9.0f);
}

TEST(LumfBaseNode, ReadOnlyNodesRefuseChanges)
{
    NodeFile file;
    writeDataset(file.node(), "Values", std::vector<float> { 1, 2 }, H5T_NATIVE_FLOAT);
    file.reopenReadOnly();
    lumf::LumfBaseNode& readOnly = file.node();
    const std::int32_t one = 1;
    // Rank 0 with null dimensions describes a scalar.
    EXPECT_FALSE(readOnly.writeData("Other", &one, H5T_NATIVE_INT32, 4, 0, nullptr));
    readOnly.removeData("Values");
    // The removal's outcome is not returned to the test, so the unchanged size has to show that it
    // was refused.
    EXPECT_EQ(readOnly.getDataSize("Values"), 2u);
    EXPECT_FALSE(readOnly.setDataFlags("Values", 1));
    float values[2];
    EXPECT_TRUE(readOnly.readFloatData("Values", values, 2));
    EXPECT_FALSE(readOnly.readFloatData("Values", values, 1)); // count mismatch
    std::vector<std::int32_t> ints { 7 };
    EXPECT_FALSE(readOnly.readIntVector("Missing", ints));
    EXPECT_EQ(ints, std::vector<std::int32_t> { 7 });
}
