#include <lumf/node/ResourceNodes.h>

#include <algorithm>
#include <cstring>

// Reordering the axes of a row-major array. Destination axes whose source
// axes follow each other are merged first, so that a run contiguous in both
// arrays is copied as one block; the two innermost remaining axes are copied
// in square tiles, so that neither array is walked with a large stride for
// long.

namespace lumf {

namespace {

/// One destination axis: its extent and the distance, in elements, between
/// neighbours along it in the source.
struct Axis {
    std::uint64_t extent;
    std::uint64_t sourceStep;
};

constexpr std::uint64_t kTile = 32;

void copyBlock(const float* source, float* destination, std::uint64_t block)
{
    if (block == 1)
        *destination = *source;
    else
        std::memcpy(destination, source, block * sizeof(float));
}

/// Copies the rows x columns blocks of one plane, tile by tile.
void copyPlane(const float* source, float* destination, const Axis& rows, const Axis& columns,
    std::uint64_t block)
{
    for (std::uint64_t row0 = 0; row0 < rows.extent; row0 += kTile) {
        const std::uint64_t rowEnd = std::min(rows.extent, row0 + kTile);
        for (std::uint64_t column0 = 0; column0 < columns.extent; column0 += kTile) {
            const std::uint64_t columnEnd = std::min(columns.extent, column0 + kTile);
            for (std::uint64_t row = row0; row < rowEnd; ++row) {
                const float* from = source + row * rows.sourceStep;
                float* to = destination + (row * columns.extent) * block;
                for (std::uint64_t column = column0; column < columnEnd; ++column)
                    copyBlock(from + column * columns.sourceStep, to + column * block, block);
            }
        }
    }
}

/// Destination axes in order, neighbours merged where the source holds them
/// as one run.
std::vector<Axis> mergedAxes(
    const std::vector<std::uint64_t>& shape, const std::vector<std::uint64_t>& order)
{
    std::vector<std::uint64_t> sourceStride(shape.size(), 1);
    for (std::size_t axis = shape.size() - 1; axis > 0; --axis)
        sourceStride[axis - 1] = sourceStride[axis] * shape[axis];
    std::vector<Axis> axes;
    for (const std::uint64_t sourceAxis : order) {
        const Axis axis { shape[sourceAxis], sourceStride[sourceAxis] };
        if (!axes.empty() && axes.back().sourceStep == axis.extent * axis.sourceStep) {
            axes.back().extent *= axis.extent;
            axes.back().sourceStep = axis.sourceStep;
        } else {
            axes.push_back(axis);
        }
    }
    return axes;
}

void permuteMerged(
    const float* source, float* destination, std::vector<Axis> axes, std::uint64_t count)
{
    std::uint64_t block = 1;
    if (axes.back().sourceStep == 1) {
        block = axes.back().extent;
        axes.pop_back();
    }
    if (axes.empty()) {
        std::memcpy(destination, source, count * sizeof(float));
        return;
    }
    if (axes.size() == 1)
        axes.insert(axes.begin(), Axis { 1, 0 });
    const Axis rows = axes[axes.size() - 2];
    const Axis columns = axes.back();
    const std::uint64_t planeSize = rows.extent * columns.extent * block;
    const std::size_t outerCount = axes.size() - 2;
    // An odometer over the outer axes, last one fastest.
    std::vector<std::uint64_t> index(outerCount, 0);
    std::uint64_t sourceOffset = 0;
    for (std::uint64_t done = 0; done < count; done += planeSize) {
        copyPlane(source + sourceOffset, destination + done, rows, columns, block);
        for (std::size_t axis = outerCount; axis-- > 0;) {
            sourceOffset += axes[axis].sourceStep;
            if (++index[axis] < axes[axis].extent)
                break;
            sourceOffset -= axes[axis].sourceStep * axes[axis].extent;
            index[axis] = 0;
        }
    }
}

} // namespace

bool permuteAxes(const float* source, float* destination, std::vector<std::uint64_t>& shape,
    const std::vector<std::uint64_t>& order)
{
    const std::size_t rank = shape.size();
    if (!source || !destination || order.size() != rank || rank == 0)
        return false;
    if (rank == 1) {
        std::memcpy(destination, source, shape[0] * sizeof(float));
        return true;
    }
    std::vector<bool> seen(rank, false);
    std::vector<std::uint64_t> newShape(rank, 0);
    std::uint64_t count = 1;
    for (std::size_t j = 0; j < rank; ++j) {
        if (shape[j] == 0 || order[j] >= rank || seen[order[j]])
            return false;
        seen[order[j]] = true;
        newShape[j] = shape[order[j]];
        count *= shape[j];
    }
    bool identity = true;
    for (std::size_t j = 0; j < rank; ++j)
        identity = identity && order[j] == j;
    if (count == 1 || identity) {
        std::memcpy(destination, source, count * sizeof(float));
        return true;
    }
    permuteMerged(source, destination, mergedAxes(shape, order), count);
    shape = newShape;
    return true;
}

} // namespace lumf
