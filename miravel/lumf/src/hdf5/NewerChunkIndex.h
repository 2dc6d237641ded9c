#pragma once

#include "ChunkTree.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The chunk indexes of the newer format that record many chunks (a fixed
// array, an extensible array, a version 2 B-tree), read from the file's
// bytes in one pass: HDF5 1.10 counts their chunks in a walk over every
// chunk the dataset may hold, and lists them by walking the whole index
// once for each chunk. Every block is checked against its signature, its
// lookup3 checksum and the file's size before anything in it is used.

namespace lumf::hdf5 {

/// What turns an index's record into a chunk's place.
struct ChunkGrid {
    /// The chunk's extent along each axis.
    std::vector<std::uint64_t> chunk;
    /// The chunks the dataset's largest extent holds along each axis; any
    /// value along the one unlimited axis of an extensible array.
    std::vector<std::uint64_t> maxChunks;
    /// The axis an extensible array grows along, whose chunks it counts
    /// first; 0 for a fixed array.
    std::size_t unlimitedAxis = 0;
    /// A chunk's bytes before filters: what an unfiltered chunk stores.
    std::uint64_t chunkBytes = 0;
    /// Whether the index records each chunk's stored size and filter mask.
    bool filtered = false;
};

/// Call `visit` for every written chunk the extensible array whose header
/// is at `header` records, while it returns true. False when a block is
/// damaged (signature, version, checksum, owner, sizes), lies outside the
/// file, records more than maxIndexedChunks chunks or more than the file
/// has bytes for, a chunk's place overflows, or `visit` returned false.
bool forEachExtensibleArrayChunk(const StoredFile& file, std::uint64_t header,
    const ChunkGrid& grid, const std::function<bool(const TreeChunk&)>& visit);

/// The same for the fixed array whose header is at `header`.
bool forEachFixedArrayChunk(const StoredFile& file, std::uint64_t header, const ChunkGrid& grid,
    const std::function<bool(const TreeChunk&)>& visit);

/// The same for the version 2 B-tree whose header is at `header`, no
/// deeper than maxTreeDepth; false with the reason in `refusal` (see
/// chunkOutOfOrder) when its records do not increase in the tree's order
/// (forEachVersion2TreeRecord's), each past the one before it.
bool forEachVersion2TreeChunk(const StoredFile& file, std::uint64_t header, const ChunkGrid& grid,
    const std::function<bool(const TreeChunk&)>& visit, std::string& refusal);

} // namespace lumf::hdf5
