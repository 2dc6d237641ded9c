#pragma once

#include "DatasetAccess.h"

#include <cstdint>
#include <vector>

namespace lumf::detail {

/// Datasets below this many bytes are stored compact, in their object header.
inline constexpr std::uint64_t compactByteLimit = 30 * 1024;

/// A single text up to this many bytes (with its NUL) is stored compact;
/// a longer one, which an object header cannot hold, contiguous.
inline constexpr std::uint64_t compactTextByteLimit = 60 * 1024;

/// HDF5 refuses chunks of 4 GiB or more.
inline constexpr std::uint64_t maxChunkBytes = 0xFFFFFFFFu;

/// Chunks split off an oversized dataset stay at or below this size, so
/// that even the deflate filter's slight growth keeps them under the limit.
inline constexpr std::uint64_t splitChunkBytes = std::uint64_t(1) << 31;

/// The chunk for `dims`: the requested chunk (the whole dataset when empty)
/// clamped to the extents and at least 1 per axis. When it would hold more
/// than `maxChunkBytes`, it is cut along the slowest axis first (then the
/// next ones, when a single slice is still too large) to at most
/// `splitChunkBytes`.
std::vector<hsize_t> chunkDimensions(const std::vector<hsize_t>& dims, std::uint64_t elementSize,
    const std::vector<hsize_t>& requested = {});

/// The creation list of a new numeric dataset: a fresh one (compact) below
/// `compactByteLimit`; otherwise a copy of the file's `fileList`, chunked
/// with `requested` when given, else with one chunk of the whole dataset
/// when the list carries filters (the file compresses), else contiguous.
Handle numericCreationList(hid_t fileList, const std::vector<hsize_t>& dims,
    std::uint64_t elementSize, const std::vector<hsize_t>& requested);

} // namespace lumf::detail
