#pragma once

#include "StoredFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The chunk index of the earliest format, a version 1 B-tree, read from the
// file's bytes in one pass: HDF5 1.10 walks the whole index for every chunk
// it lists or looks up by place, and sizes what H5Dread_chunk reads by the
// tree's own record, which its lookups of a chunk's storage size do not
// report for unfiltered data. Read here, each chunk comes with the place
// and size its own record gives, and its bytes are read from there.

namespace lumf::hdf5 {

/// Where a chunked dataset keeps its chunk index, from the layout message
/// of its object header.
struct ChunkIndexPlace {
    enum class Kind {
        /// A version 1 B-tree at `address` (layouts before version 4).
        version1Tree,
        /// The indexes of the newer format (layout version 4), each at
        /// `address`: a single chunk, an implicit index (every chunk placed
        /// in order when the dataset was made), a fixed array, an
        /// extensible array (one unlimited axis) and a version 2 B-tree.
        singleChunk,
        implicit,
        fixedArray,
        extensibleArray,
        version2Tree,
    };
    Kind kind = Kind::version1Tree;
    std::uint64_t address = 0;
};

/// The chunk index of the dataset of `rank` whose object header is at
/// `headerAddress`; nothing when the header or its layout cannot be read.
std::optional<ChunkIndexPlace> chunkIndexOf(
    const StoredFile& file, std::uint64_t headerAddress, std::size_t rank);

/// True when the layout message in the object header at `headerAddress`,
/// of version 3 or 4 (which name the layout's class in their second byte),
/// keeps the data compact or contiguous: in no chunks. False where it keeps
/// them in chunks, is of an earlier version, or cannot be read.
bool storesUnchunked(const StoredFile& file, std::uint64_t headerAddress);

/// One chunk as the tree records it.
struct TreeChunk {
    /// The element offset of the chunk along each of the dataset's axes.
    const std::uint64_t* offset = nullptr;
    std::uint64_t address = 0;
    std::uint32_t size = 0;
    std::uint32_t filterMask = 0;
};

/// Calls `visit` for every chunk the version 1 B-tree at `root` records, in
/// the tree's order, while it returns true. False when a node is damaged,
/// lies outside the file, the tree is deeper than `maxTreeDepth`, records
/// more than `maxIndexedChunks` chunks or more records than the file has
/// bytes for, or `visit` returned false; false with the reason in `refusal`
/// (see chunkOutOfOrder) when its keys do not increase from record to
/// record, or a child's records do not lie between the keys that lead to
/// it.
bool forEachTreeChunk(const StoredFile& file, std::uint64_t root, std::size_t rank,
    const std::function<bool(const TreeChunk&)>& visit, std::string& refusal);

/// The indexes keyed by chunk offset (the version 1 and 2 B-trees) hold
/// each chunk once, in increasing order of its offset, the first axis
/// first; HDF5 finds a chunk by descending them in that order, so one that
/// breaks it reads otherwise in HDF5 than a walk over its records. Of the
/// offsets that bound where the chunk at `offset` may be listed, each null
/// where there is none, the one it falls on the wrong side of: `after`, an
/// offset it must come after; `from`, one it must be or come after;
/// `before`, one it must come before. Null when it lies between them.
const std::uint64_t* passedBound(const std::uint64_t* offset, const std::uint64_t* after,
    const std::uint64_t* from, const std::uint64_t* before, std::size_t rank);

/// Why an index is refused that lists the chunk at `offset` on the wrong
/// side of `bound` (passedBound's): "Dataset's chunk index lists the chunk
/// at (0, 4) twice" when the two are the same, "... out of order"
/// otherwise.
std::string chunkOutOfOrder(
    const std::uint64_t* offset, const std::uint64_t* bound, std::size_t rank);

/// A read refuses a dataset whose index records more chunks than this
/// (2^30): far more than the 10^8 one-element chunks of the largest lists
/// people store so, and a bound on the work of one pass over a hostile index
/// beside the file's size.
inline constexpr std::uint64_t maxIndexedChunks = std::uint64_t(1) << 30;

/// HDF5 keeps at least two children a node, so this holds far more chunks
/// than maxIndexedChunks.
inline constexpr unsigned maxTreeDepth = 48;

} // namespace lumf::hdf5
