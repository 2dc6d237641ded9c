/*
 * Checks reading from a finished table, cell by cell through cellAt and as a whole through the
 * dense exports. A row names its first stored column, the number of stored columns and the
 * position of its first cell, so column c of a row is cell offset + c - first. Positions without a
 * stored cell give the outside cell in cellAt but stay at their initial values in the exports. The
 * tables are filled by hand, without build, which also allows rows that contradict the grid or the
 * cells.
 */
#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/UtilsError.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using MIRAVEL::utils::ScatteredDataInterpolator;
using Cell = ScatteredDataInterpolator::Cell;

namespace {

/// The parabolic coordinates of a tangent-frame direction.
std::pair<float, float> parabolic(float x, float y, float z)
{
    // Straight up, (0, 0, 1), maps to the middle (0.5, 0.5), and directions with z = 0 map to the
    // rim. With z = -1 the divisor would be zero.
    return { x / (1.0f + z) * 0.5f + 0.5f, y / (1.0f + z) * 0.5f + 0.5f };
}

/// A 4 x 4 table whose row r stores columns 1 and 2 as cells 2r and 2r + 1,
/// cell k holding indices (k, k + 100, k + 300) and weights (0.5, 0.25, 0.25).
ScatteredDataInterpolator smallTable()
{
    ScatteredDataInterpolator table;
    table.resolution = 4;
    for (std::int32_t r = 0; r < 4; ++r) {
        table.rows.push_back({ 1, 2, 2 * r });
        for (std::int32_t k = 2 * r; k < 2 * r + 2; ++k)
            table.cells.push_back({ { k, k + 100, k + 300 }, { 0.5f, 0.25f, 0.25f } });
    }
    // Values that occur in no stored cell, so a mix-up with the outside cell shows.
    table.outsideCell = { { 7, 8, 9 }, { 0.125f, 0.125f, 0.75f } };
    return table;
}

bool sameCell(const Cell& a, const Cell& b)
{
    // Exact comparison is right here, since the weights are copied and not computed.
    for (int k = 0; k < 3; ++k)
        if (a.indices[k] != b.indices[k] || a.weights[k] != b.weights[k])
            return false;
    return true;
}

} // namespace

TEST(HemisphereLookup, NewTableAnswersOutsideCellEverywhere)
{
    const ScatteredDataInterpolator table;
    EXPECT_EQ(table.resolution, 512);
    EXPECT_TRUE(table.interpolationToZero);
    for (float u : { 0.0f, 0.25f, 0.5f, 0.999f })
        for (float v : { 0.0f, 0.5f, 0.999f }) {
            const Cell& cell = table.cellAt(u, v);
            // Comparing addresses shows that the lookup returns the table's own outside cell by
            // reference. Tests below use this to tell stored from unstored positions, so returning
            // an equal copy would break them.
            EXPECT_EQ(&cell, &table.outsideCell) << u << ", " << v;
            EXPECT_EQ(cell.indices[0], 0);
            EXPECT_EQ(cell.weights[2], 0.0f);
        }
}

TEST(HemisphereLookup, CellAtFollowsTheStoredLines)
{
    const ScatteredDataInterpolator table = smallTable();
    struct Case {
        const char* title;
        float u, v;
        int cell; // -1: the outside cell
    } cases[] = {
        { "row 0, column 1", 0.3f, 0.1f, 0 },
        { "row 3, column 2", 0.6f, 0.9f, 7 },
        { "column 0 is not stored", 0.1f, 0.5f, -1 },
        { "column 3 is not stored", 0.8f, 0.5f, -1 },
        { "u = 1 is beyond the grid", 1.0f, 0.5f, -1 },
        { "negative v", 0.3f, -0.3f, -1 },
    };
    // With resolution 4, u = 0.6 falls in column 2 and v = 0.9 in row 3, whose cells start at 6,
    // so the cell is 6 + 2 - 1 = 7. A v of -0.3 scales to -1.2, which is before row 0 whether
    // truncated or rounded down.
    for (const Case& c : cases) {
        const Cell& expected = c.cell < 0 ? table.outsideCell : table.cells[std::size_t(c.cell)];
        EXPECT_TRUE(sameCell(table.cellAt(c.u, c.v), expected)) << c.title;
    }
    // The direction (1, 0, 0) maps to u = 1, outside; (-1, 0, 0) to column 0.
    const auto [u1, v1] = parabolic(1, 0, 0);
    // Exact equality holds because 1 / 1 * 0.5 + 0.5 has no rounding. A u of 1 would be column 4
    // of a 4-column grid, one past the last.
    EXPECT_EQ(u1, 1.0f);
    EXPECT_EQ(&table.cellAt(u1, v1), &table.outsideCell);
    const auto [u0, v0] = parabolic(-1, 0, 0);
    EXPECT_EQ(u0, 0.0f);
    EXPECT_EQ(v0, 0.5f);
}

TEST(HemisphereLookup, DenseTablesOfATableWithoutLines)
{
    ScatteredDataInterpolator table;
    table.resolution = 3;
    std::vector<std::uint8_t> indices;
    std::vector<float> weights;
    table.toDenseTables(indices, weights);
    std::vector<float> floatIndices, floatWeights;
    table.toFloatTables(floatIndices, floatWeights);
    // Three rows of three columns with three entries each. A table without rows exports index 0
    // with equal weights of one third, unlike the zero weights of unstored positions in a table
    // that has rows.
    ASSERT_EQ(indices.size(), 27u);
    ASSERT_EQ(floatIndices.size(), 27u);
    for (std::size_t i = 0; i < 27; ++i) {
        EXPECT_EQ(indices[i], 0);
        EXPECT_EQ(floatIndices[i], 0.0f);
        EXPECT_EQ(weights[i], 0.33333334f);
        EXPECT_EQ(floatWeights[i], 0.33333334f);
    }
}

TEST(HemisphereLookup, DenseTablesHoldTheStoredCells)
{
    const ScatteredDataInterpolator table = smallTable();
    std::vector<std::uint8_t> indices;
    std::vector<float> weights;
    table.toDenseTables(indices, weights);
    std::vector<float> floatIndices, floatWeights;
    table.toFloatTables(floatIndices, floatWeights);
    ASSERT_EQ(indices.size(), 48u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Looks up the centre of the grid cell, half a cell from any border, so rounding
            // cannot move it to a neighbour.
            const Cell& cell = table.cellAt((float(c) + 0.5f) / 4, (float(r) + 0.5f) / 4);
            const bool stored = &cell != &table.outsideCell;
            for (int k = 0; k < 3; ++k) {
                const std::size_t at = std::size_t((r * 4 + c) * 3 + k);
                // Stored cells land as they are (indices of 256 and more wrap
                // to their low byte); the others stay zero, not the outside cell.
                const int index = stored ? cell.indices[k] : 0;
                EXPECT_EQ(indices[at], index & 0xFF) << r << ", " << c;
                EXPECT_EQ(floatIndices[at], float(index));
                EXPECT_EQ(weights[at], stored ? cell.weights[k] : 0.0f);
                EXPECT_EQ(floatWeights[at], weights[at]);
            }
        }
    // Row 0, column 1 is cell 0 with third index 300, which the byte table holds as 300 - 256 =
    // 44. The float table keeps 300.
    EXPECT_EQ(indices[(0 * 4 + 1) * 3 + 2], 300 & 0xFF);
}

TEST(HemisphereLookup, CraftedLinesStayInsideTheTables)
{
    // Lines as a file may hold them: columns reaching beyond the grid or
    // before it, cell positions beyond the cells or negative, fewer lines
    // than rows. Nothing may be read or written outside; those entries keep
    // their initial values. ASan reports any access outside.
    struct Case {
        const char* title;
        // For example, offset 6 with 8 cells gives columns 0 and 1 the cells 6 and 7 and leaves
        // columns 2 and 3 without one. In the huge count case, first + count no longer fits a
        // 32-bit int, so the end of the row cannot be formed in that type.
        std::vector<ScatteredDataInterpolator::Row> rows;
    } cases[] = {
        { "columns beyond the resolution", { { 2, 50, 0 }, { 0, 4, 0 } } },
        { "columns before the grid", { { -5, 7, 0 }, { -3, 1, 0 } } },
        { "cell positions beyond the cells", { { 0, 4, 6 }, { 1, 3, 1000000 } } },
        { "negative cell positions", { { 0, 4, -3 }, { 0, 2, -2147483647 } } },
        { "huge count", { { 1, 2147483647, 0 } } },
        { "fewer lines than rows", { { 0, 1, 0 } } },
    };
    for (const Case& c : cases) {
        ScatteredDataInterpolator table;
        table.resolution = 4;
        table.rows = c.rows;
        // A first weight of 1 marks a stored cell, and the repeated k tells which one it was.
        for (std::int32_t k = 0; k < 8; ++k)
            table.cells.push_back({ { k, k, k }, { 1.0f, 0.0f, 0.0f } });
        std::vector<std::uint8_t> indices;
        std::vector<float> weights;
        std::vector<float> floatIndices, floatWeights;
        table.toDenseTables(indices, weights);
        table.toFloatTables(floatIndices, floatWeights);
        ASSERT_EQ(indices.size(), 48u) << c.title;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) {
                const Cell& cell = table.cellAt((float(col) + 0.5f) / 4, (float(r) + 0.5f) / 4);
                const bool stored = &cell != &table.outsideCell;
                const std::size_t at = std::size_t((r * 4 + col) * 3);
                // cellAt and the exports must agree on which positions are stored, even for such
                // rows.
                EXPECT_EQ(weights[at], stored ? 1.0f : 0.0f) << c.title << " " << r << ", " << col;
                EXPECT_EQ(floatIndices[at], stored ? float(cell.indices[0]) : 0.0f) << c.title;
            }
    }
}

TEST(HemisphereLookup, IndexAFloatCannotHoldThrows)
{
    ScatteredDataInterpolator table;
    table.resolution = 1;
    table.rows = { { 0, 1, 0 } };
    // 16777217 is 2^24 + 1, the smallest positive integer a float cannot represent; it would turn
    // into 16777216 and point to a different sample.
    table.cells = { { { 16777217, 0, 0 }, { 1.0f, 0.0f, 0.0f } } };
    try {
        std::vector<float> indices, weights;
        table.toFloatTables(indices, weights);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // Caught as the base class and then tested for the derived type, so both kinds of handler
        // are known to work.
        EXPECT_NE(dynamic_cast<const MIRAVEL::utils::UtilsError*>(&error), nullptr);
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // text after the parenthesis is left open.
        EXPECT_EQ(
            std::string(error.what())
                .rfind(
                    "Conversion from direction index to Scalar failed: 16777217 <> 16777216 (", 0),
            0u)
            << error.what();
    }
}
