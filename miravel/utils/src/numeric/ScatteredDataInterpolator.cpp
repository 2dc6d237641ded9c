#include <miravel/utils/ScatteredDataInterpolator.h>

#include <algorithm>
#include <string>

namespace MIRAVEL::utils {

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

} // namespace MIRAVEL::utils
