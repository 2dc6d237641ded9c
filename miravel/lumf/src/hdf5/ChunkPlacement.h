#pragma once

#include "ChunkedRead.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Where the elements of one decoded chunk go in the caller's memory, and
// the fill value where no chunk is written.

namespace lumf::hdf5 {

/// The selected indices along one axis that fall within [from, to).
struct IndexRange {
    hsize_t first = 0;
    hsize_t count = 0;
};
IndexRange selectedWithin(hsize_t start, hsize_t stride, hsize_t count, hsize_t from, hsize_t to);

/// How stored elements become memory elements: as they are, or through
/// H5Tconvert.
struct Conversion {
    hid_t stored = H5I_INVALID_HID;
    hid_t memory = H5I_INVALID_HID;
    std::size_t memorySize = 0;
    bool needed = false;
    bool needsBackground = false;
};

/// Places decoded chunks of a dataset into the selected elements of
/// `buffer`. Keeps its working memory between chunks; one per read.
class ChunkPlacer {
public:
    /// `chunk` is the chunk's extents, `storedElementSize` the bytes of one
    /// stored element; `selection` must lie inside the dataset.
    ChunkPlacer(const std::vector<hsize_t>& chunk, std::size_t storedElementSize,
        const ElementSelection& selection, const Conversion& conversion, void* buffer);

    /// Moves the selected elements of the chunk at element offset `offset`,
    /// whose decoded bytes are `chunkBytes` (every element of the chunk),
    /// into place; false when H5Tconvert fails.
    bool place(const std::vector<unsigned char>& chunkBytes, const hsize_t* offset);

    /// Writes the memory form of one element, `value`, into every selected
    /// place.
    void fill(const std::vector<unsigned char>& value);

private:
    /// A stretch of selected elements along the last axis, in chunk and
    /// memory elements.
    struct Run {
        std::uint64_t chunkIndex = 0;
        std::uint64_t memoryIndex = 0;
        std::uint64_t length = 0;
    };
    template <typename Visit> void forEachRun(const hsize_t* offset, Visit visit);

    const std::vector<hsize_t>& m_chunk;
    std::size_t m_storedSize;
    const ElementSelection& m_selection;
    Conversion m_conversion;
    unsigned char* m_buffer;
    /// Elements of one step along each axis, in a chunk and in the selection.
    std::vector<std::uint64_t> m_chunkSteps;
    std::vector<std::uint64_t> m_selectionSteps;
    std::vector<hsize_t> m_firsts;
    std::vector<hsize_t> m_counts;
    std::vector<hsize_t> m_at;
    std::vector<unsigned char> m_staging;
    std::vector<unsigned char> m_background;
};

/// The fill value of the dataset of creation list `creation` in the memory
/// form `conversion` gives; zeros where none is set or the data is copied
/// as stored; nothing when HDF5 cannot convert it. Only once
/// datasetMessagesFault (DatasetHeaderCheck.h) found nothing wrong with it:
/// HDF5 trusts the stored value's size.
std::optional<std::vector<unsigned char>> fillValue(hid_t creation, const Conversion& conversion);

} // namespace lumf::hdf5
