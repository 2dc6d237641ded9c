#pragma once

#include "Hdf5Support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Chunked data is read here from the chunks themselves, not by H5Dread:
// HDF5 1.10 copies a chunk out by the size its layout declares, whatever
// the chunk holds, and does work for every chunk the selection declares,
// written or not. Here each written chunk must decode to exactly its
// elements times the type's size, the work follows the chunks written, and
// each chunk is placed as soon as it is decoded.

namespace lumf::hdf5 {

/// A regular choice of a dataset's elements, `count` along each axis from
/// `start`, `stride` apart; in memory they follow in row-major order,
/// `memoryStride` elements apart.
struct ElementSelection {
    std::vector<hsize_t> start;
    std::vector<hsize_t> count;
    std::vector<hsize_t> stride;
    std::uint64_t memoryStride = 1;
};

/// False, after logging `refusal` with the dataset at `place` named as an
/// error and keeping it for getLastFailure ("Dataset cannot be read" for an
/// empty one). Every read below takes the place of its dataset for this.
bool refuseRead(const ObjectPlace& place, const std::string& refusal);

/// `what`, followed by HDF5's reason for the call of this thread that just
/// failed where it recorded one ("what: reason"). Called before any other
/// HDF5 call, which clears that reason.
std::string withHdf5Reason(const std::string& what);

/// Every element of a dataset of `extents`, packed in memory.
ElementSelection wholeDataset(const std::vector<hsize_t>& extents);

/// True when the dataset stores its data in chunks.
bool isChunked(hid_t dataset);

/// Reads `selection` of the chunked `dataset` into `buffer`, converted from
/// the stored type into `memoryType`; elements no written chunk holds get
/// the dataset's fill value. False for a selection outside the dataset, a
/// chunk that is damaged, lies outside the file, fails its checksum or has
/// a filter we cannot undo, and for an index beyond the bounds below; the
/// reason, with the dataset named, is logged as an error and kept for
/// getLastFailure (such as `Dataset uses the filter "scaleoffset", which
/// cannot be read (object "/a/b" in file "c.lumf")`).
bool readChunked(hid_t dataset, const ObjectPlace& place, hid_t memoryType,
    const ElementSelection& selection, void* buffer);

/// Reads every element of `dataset` into `buffer`, converted into
/// `memoryType`: chunked data through readChunked, other layouts through
/// readUnchunked. False with the reason kept for getLastFailure.
bool readWholeDataset(hid_t dataset, const ObjectPlace& place, hid_t memoryType, void* buffer);

/// False when HDF5 would copy the fill value of `dataset` out of fewer bytes
/// than its datatype declares, as HDF5 1.10 does wherever it fills places
/// that hold no data (unwritten chunks, a contiguous dataset never
/// written), or whose header is otherwise damaged (datasetMessagesFault,
/// DatasetHeaderCheck.h); the reason ("Damaged dataset: a fill value of 8
/// bytes for elements of 16384 bytes"), with the dataset named, is logged
/// and kept as readChunked keeps its reasons. True for a dataset that
/// stores no fill value of its own.
bool fillValueFitsItsType(hid_t dataset, const ObjectPlace& place);

/// Reads the whole chunked `dataset` as readChunked does, but copies each
/// element's stored bytes as they are, `storedElementSize` of them, for data
/// whose stored form only HDF5 can convert (variable-length strings); zeros
/// where no chunk is written.
bool readChunkedStoredForm(
    hid_t dataset, const ObjectPlace& place, std::size_t storedElementSize, void* buffer);

/// True when `dataset`, whose object header lies at `header`, stores no
/// chunks, or its whole chunk index can be
/// walked and every chunk it records lies on the chunk grid, within the
/// file, and stores a size its elements of `storedElementSize` bytes can
/// take, as readChunked would find them: what a copy that takes each chunk
/// as stored reads. No chunk is read nor decoded where the index is walked
/// from the file's bytes; elsewhere (an index only HDF5 walks) one element
/// is read, which walks it. False otherwise, the reason kept as
/// readChunked keeps its reasons.
bool chunkIndexHoldsItsChunks(
    hid_t dataset, haddr_t header, const ObjectPlace& place, std::size_t storedElementSize);

/// Chunks whose index is a version 1 B-tree (the earliest format, h5py's
/// default), a fixed array, an extensible array or a version 2 B-tree (the
/// newer format's) are found in one pass over the index as the file stores
/// it, which may record at most maxIndexedChunks (ChunkTree.h); a file open
/// for writing is first written out (H5Fflush), so that the index and
/// chunks of this session are stored too, and a read is refused when that
/// fails. Elsewhere (a single chunk, an implicit index), a read whose
/// selection declares at most `lookupFactor` times as many chunks as are
/// written, plus `lookupAllowance`, looks each declared chunk up; one that
/// declares more lists the written chunks instead, and HDF5 1.10 walks its
/// chunk index from the start for each chunk listed, so a list of more than
/// `maxListedChunks` is refused. Where only a lookup that walks the index
/// reads safely (an unfiltered version 1 B-tree whose file's bytes cannot
/// be read), at most `maxPlaceLookupWork` declared times written chunks are
/// looked up.
inline constexpr std::uint64_t lookupFactor = 4;
inline constexpr std::uint64_t lookupAllowance = 4096;
inline constexpr std::uint64_t maxListedChunks = 8192;
inline constexpr std::uint64_t maxPlaceLookupWork = std::uint64_t(1) << 28;

} // namespace lumf::hdf5
