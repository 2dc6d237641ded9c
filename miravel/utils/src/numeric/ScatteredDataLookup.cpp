#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/UtilsError.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

using Cell = ScatteredDataInterpolator::Cell;
using Row = ScatteredDataInterpolator::Row;

/// The stored cell of column `column` in `row`, or null. Rows and cell
/// positions may come from a file, so every index is checked in 64 bits.
const Cell* storedCell(const std::vector<Cell>& cells, const Row& row, std::int64_t column)
{
    if (column < row.first || column >= std::int64_t(row.first) + row.count)
        return nullptr;
    const std::int64_t index = std::int64_t(row.offset) + column - row.first;
    if (index < 0 || index >= std::int64_t(cells.size()))
        return nullptr;
    return &cells[std::size_t(index)];
}

/// Calls `visit(position, cell)` for every grid position inside the
/// resolution that has a stored cell; position = row * resolution + column.
template <typename Visit>
void forEachStoredCell(const ScatteredDataInterpolator& table, Visit&& visit)
{
    const std::int64_t size = table.resolution;
    const std::int64_t rowCount = std::min<std::int64_t>(size, std::int64_t(table.rows.size()));
    for (std::int64_t i = 0; i < rowCount; ++i) {
        const Row& row = table.rows[std::size_t(i)];
        const std::int64_t first = std::max<std::int64_t>(row.first, 0);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(row.first) + row.count, size);
        for (std::int64_t j = first; j < end; ++j)
            if (const Cell* cell = storedCell(table.cells, row, j))
                visit(std::size_t(i * size + j), *cell);
    }
}

/// Sizes both tables to three values per grid position; the fallback of a
/// table without rows is index 0 with equal weights.
template <typename Index>
bool startTables(const ScatteredDataInterpolator& table, std::vector<Index>& indices,
    std::vector<float>& weights)
{
    const std::size_t size = std::size_t(std::max<std::int32_t>(table.resolution, 0));
    const std::size_t count = size * size * 3;
    if (table.rows.empty()) {
        indices.assign(count, Index(0));
        weights.assign(count, 1.0f / 3.0f);
        return false;
    }
    indices.assign(count, Index(0));
    weights.assign(count, 0.0f);
    return true;
}

} // namespace

const ScatteredDataInterpolator::Cell& ScatteredDataInterpolator::cellAt(float u, float v) const
{
    const auto column = static_cast<std::int64_t>(float(resolution) * u);
    const auto row = static_cast<std::int64_t>(float(resolution) * v);
    // A row without a stored line (a new table, or a file storing fewer
    // lines than its resolution) is outside too.
    if (column < 0 || row < 0 || column >= resolution || row >= resolution
        || row >= std::int64_t(rows.size()))
        return outsideCell;
    const Cell* cell = storedCell(cells, rows[std::size_t(row)], column);
    return cell ? *cell : outsideCell;
}

void ScatteredDataInterpolator::toDenseTables(
    std::vector<std::uint8_t>& indices, std::vector<float>& weights) const
{
    if (!startTables(*this, indices, weights))
        return;
    forEachStoredCell(*this, [&](std::size_t position, const Cell& cell) {
        for (std::size_t k = 0; k < 3; ++k) {
            // Indices of 256 and above wrap: the dense form keeps 8 bits.
            indices[position * 3 + k] = static_cast<std::uint8_t>(cell.indices[k]);
            weights[position * 3 + k] = cell.weights[k];
        }
    });
}

void ScatteredDataInterpolator::toFloatTables(
    std::vector<float>& indices, std::vector<float>& weights) const
{
    if (!startTables(*this, indices, weights))
        return;
    forEachStoredCell(*this, [&](std::size_t position, const Cell& cell) {
        for (std::size_t k = 0; k < 3; ++k) {
            const float converted = static_cast<float>(cell.indices[k]);
            const auto back = static_cast<std::int64_t>(converted);
            if (back != cell.indices[k]) {
                char text[160];
                std::snprintf(text, sizeof text,
                    "Conversion from direction index to Scalar failed: %i <> %lli (%f)",
                    cell.indices[k], static_cast<long long>(back), double(converted));
                throw UtilsErrorOf<std::runtime_error>(text);
            }
            indices[position * 3 + k] = converted;
            weights[position * 3 + k] = cell.weights[k];
        }
    });
}

} // namespace MIRAVEL::utils
