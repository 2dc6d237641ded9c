#include <miravel/utils/ScatteredDataInterpolator.h>

#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <cstdint>

namespace MIRAVEL::utils {

namespace {

void report(ov::ProgressListener* progress, double fraction)
{
    if (progress)
        progress->setProgress(fraction);
}

/// Whether the centre of grid cell (row, column) lies in the open unit disk
/// of the parabolic map. In integers, so that the test is exact and mirror
/// symmetric: a row's inside cells reach its last column only when they
/// start at column 0.
bool isInside(std::int64_t row, std::int64_t column, std::int64_t resolution)
{
    const std::int64_t a = 2 * column + 1 - resolution;
    const std::int64_t b = 2 * row + 1 - resolution;
    return a * a + b * b < resolution * resolution;
}

} // namespace

void ScatteredDataInterpolator::toArrays(std::vector<std::int32_t>& indices,
    std::vector<float>& weights, std::vector<std::int32_t>& rowFields) const
{
    indices.clear();
    weights.clear();
    rowFields.clear();
    if (cells.empty())
        return;
    for (const Cell& cell : cells) {
        indices.insert(indices.end(), cell.indices, cell.indices + 3);
        weights.insert(weights.end(), cell.weights, cell.weights + 3);
    }
    for (const Row& row : rows)
        rowFields.insert(rowFields.end(), { row.first, row.count, row.offset });
}

void ScatteredDataInterpolator::build(
    const std::vector<Sample>& points, ov::ProgressListener* progress)
{
    // Rows always go with their cells: stale rows over emptied cells would
    // send lookups past the end of `cells`.
    cells.clear();
    rows.clear();
    if (points.size() < 3)
        return;
    samples = points;

    ScatteredDataTriangulation triangulation;
    triangulation.fadeToZero = interpolationToZero;
    triangulation.setPoints(points);
    report(progress, 0.05);

    const std::int32_t size = std::max<std::int32_t>(resolution, 0);
    std::vector<Cell> builtCells;
    builtCells.reserve(std::size_t(size) * std::size_t(size));
    std::vector<Row> builtRows(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
        Row& row = builtRows[std::size_t(i)];
        row = { -1, 0, static_cast<std::int32_t>(builtCells.size()) };
        for (std::int32_t j = 0; j < size; ++j) {
            if (!isInside(i, j, size)) {
                if (row.first >= 0) {
                    row.count = j - row.first;
                    break;
                }
                continue;
            }
            if (row.first < 0)
                row.first = j;
            const Sample centre { (float(j) + 0.5f) / float(size),
                (float(i) + 0.5f) / float(size) };
            Cell cell {};
            triangulation.interpolationEntry(centre, cell);
            builtCells.push_back(cell);
        }
        if (row.first >= 0 && row.count == 0)
            row.count = size - row.first;
        if (i % 50 == 0)
            report(progress, double(i + 1) / double(size));
    }
    cells = std::move(builtCells);
    rows = std::move(builtRows);
    report(progress, 1.0);
}

} // namespace MIRAVEL::utils
