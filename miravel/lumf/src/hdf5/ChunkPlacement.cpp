/*
 * Moves the selected elements of decoded chunks into the caller's buffer, converting their type
 * where needed. A ChunkPlacer works out the row-major steps of chunk and selection once. For each
 * chunk, place then visits the runs of selected elements along the last axis and copies them
 * directly, or gathers, converts and scatters them. Positions and working buffers are members
 * reused by each call, so calls on one placer must not overlap. The bytes passed in must cover the
 * whole chunk, as their size is not checked here.
 */
#include "ChunkPlacement.h"

#include <algorithm>
#include <cstring>

namespace lumf::hdf5 {

namespace {

void copyElements(const unsigned char* from, std::uint64_t fromStep, unsigned char* to,
    std::uint64_t toStep, std::uint64_t count, std::size_t size)
{
    // Steps are distances in bytes, so elements packed on both sides can move in a single copy.
    if (fromStep == size && toStep == size) {
        std::memcpy(to, from, count * size);
        return;
    }
    for (std::uint64_t index = 0; index < count; ++index)
        std::memcpy(to + index * toStep, from + index * fromStep, size);
}

} // namespace

// Gives indices into the selection, not coordinates, for the half-open range from `from` to `to`.
// Start 2, stride 3 and count 5 select 2, 5, 8, 11 and 14; the range 4 to 10 gives first 1 and
// count 2, the elements at 5 and 8. The stride must not be 0.
IndexRange selectedWithin(hsize_t start, hsize_t stride, hsize_t count, hsize_t from, hsize_t to)
{
    // Returning here also keeps to - 1 - start from wrapping below zero.
    if (to <= start || count == 0)
        return {};
    const hsize_t first = from <= start ? 0 : (from - start + stride - 1) / stride;
    const hsize_t last = std::min((to - 1 - start) / stride, count - 1);
    // A stride can step over the whole range: with start 0 and stride 10, the range 4 to 8 gives
    // first 1 and last 0.
    if (first > last)
        return {};
    return { first, last - first + 1 };
}

ChunkPlacer::ChunkPlacer(const std::vector<hsize_t>& chunk, std::size_t storedElementSize,
    const ElementSelection& selection, const Conversion& conversion, void* buffer)
    : m_chunk(chunk)
    , m_storedSize(storedElementSize)
    , m_selection(selection)
    , m_conversion(conversion)
    , m_buffer(static_cast<unsigned char*>(buffer))
    , m_chunkSteps(chunk.size(), 1)
    , m_selectionSteps(chunk.size(), 1)
    , m_firsts(chunk.size())
    , m_counts(chunk.size())
    , m_at(chunk.size())
{
    // A chunk of 4 x 5 x 6 gets the steps 30, 6 and 1. At least one axis is required, since the
    // loop starts from the last.
    for (std::size_t axis = chunk.size() - 1; axis > 0; --axis) {
        m_chunkSteps[axis - 1] = m_chunkSteps[axis] * chunk[axis];
        m_selectionSteps[axis - 1] = m_selectionSteps[axis] * selection.count[axis];
    }
}

/// Calls `visit` with each run of the selected elements that the chunk at
/// `offset` holds, in row-major order.
template <typename Visit> void ChunkPlacer::forEachRun(const hsize_t* offset, Visit visit)
{
    const std::size_t rank = m_chunk.size();
    for (std::size_t axis = 0; axis < rank; ++axis) {
        const IndexRange range = selectedWithin(m_selection.start[axis], m_selection.stride[axis],
            m_selection.count[axis], offset[axis], offset[axis] + m_chunk[axis]);
        if (range.count == 0)
            return;
        m_firsts[axis] = range.first;
        m_counts[axis] = range.count;
        m_at[axis] = 0;
    }
    for (;;) {
        Run run;
        for (std::size_t axis = 0; axis < rank; ++axis) {
            const hsize_t index = m_firsts[axis] + m_at[axis];
            const hsize_t position
                = m_selection.start[axis] + index * m_selection.stride[axis] - offset[axis];
            run.chunkIndex += position * m_chunkSteps[axis];
            run.memoryIndex += index * m_selectionSteps[axis];
        }
        run.memoryIndex *= m_selection.memoryStride;
        run.length = m_counts[rank - 1];
        visit(run);
        std::size_t axis = rank - 1;
        // Counts up like an odometer over all axes but the last, which the run covers whole. A
        // full axis goes back to 0 and carries to the one before it; a carry out of the first axis
        // ends the walk.
        while (axis > 0 && ++m_at[axis - 1] == m_counts[axis - 1])
            m_at[--axis] = 0;
        if (axis == 0)
            return;
    }
}

bool ChunkPlacer::place(const std::vector<unsigned char>& chunkBytes, const hsize_t* offset)
{
    const std::size_t storedSize = m_storedSize;
    const std::size_t memorySize = m_conversion.memorySize;
    const std::uint64_t chunkStep = m_selection.stride.back() * storedSize;
    const std::uint64_t memoryStep = m_selection.memoryStride * memorySize;
    if (!m_conversion.needed) {
        forEachRun(offset, [&](const Run& run) {
            copyElements(chunkBytes.data() + run.chunkIndex * storedSize, chunkStep,
                m_buffer + run.memoryIndex * memorySize, memoryStep, run.length, storedSize);
        });
        return true;
    }
    std::uint64_t gathered = 0;
    forEachRun(offset, [&](const Run& run) { gathered += run.length; });
    // H5Tconvert works in place, so the buffer must fit the wider type: 100 elements going from 2
    // to 8 bytes need 800.
    const std::size_t widest = std::max(storedSize, memorySize);
    m_staging.resize(gathered * widest);
    std::uint64_t at = 0;
    forEachRun(offset, [&](const Run& run) {
        copyElements(chunkBytes.data() + run.chunkIndex * storedSize, chunkStep,
            m_staging.data() + at * storedSize, storedSize, run.length, storedSize);
        at += run.length;
    });
    // Cleared for each chunk, so that compound members the stored type lacks come out as zeros,
    // not as bytes of an earlier chunk.
    if (m_conversion.needsBackground)
        m_background.assign(gathered * memorySize, 0);
    if (H5Tconvert(m_conversion.stored, m_conversion.memory, gathered, m_staging.data(),
            m_conversion.needsBackground ? m_background.data() : nullptr, H5P_DEFAULT)
        < 0)
        return false;
    at = 0;
    // The same walk in the same order finds each run's elements again, now spaced by their memory
    // size.
    forEachRun(offset, [&](const Run& run) {
        copyElements(m_staging.data() + at * memorySize, memorySize,
            m_buffer + run.memoryIndex * memorySize, memoryStep, run.length, memorySize);
        at += run.length;
    });
    return true;
}

// Writes every selected element, so it has to run before place or it would overwrite what was
// placed. The value is one element in its memory form, as its size also sets the spacing.
void ChunkPlacer::fill(const std::vector<unsigned char>& value)
{
    std::uint64_t total = 1;
    for (const hsize_t count : m_selection.count)
        total *= count;
    const std::size_t size = value.size();
    for (std::uint64_t index = 0; index < total; ++index)
        std::memcpy(m_buffer + index * m_selection.memoryStride * size, value.data(), size);
}

std::optional<std::vector<unsigned char>> fillValue(hid_t creation, const Conversion& conversion)
{
    std::vector<unsigned char> fill(conversion.memorySize, 0);
    H5D_fill_value_t state = H5D_FILL_VALUE_UNDEFINED;
    // An undefined fill value, or a state that cannot be read, gives zeros; a defined value that
    // cannot be fetched gives nothing.
    if (conversion.memory < 0 || H5Pfill_value_defined(creation, &state) < 0
        || state == H5D_FILL_VALUE_UNDEFINED)
        return fill;
    if (H5Pget_fill_value(creation, conversion.memory, fill.data()) < 0)
        return std::nullopt;
    return fill;
}

} // namespace lumf::hdf5
