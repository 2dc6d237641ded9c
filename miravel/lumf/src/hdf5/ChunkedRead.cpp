#include "ChunkedRead.h"

#include "ChunkFilters.h"
#include "ChunkPlacement.h"
#include "ChunkTree.h"
#include "DatasetHeaderCheck.h"
#include "Hdf5ErrorReason.h"
#include "NewerChunkIndex.h"
#include "StoredFile.h"
#include "UnchunkedRead.h"
#include "WrittenFiles.h"
#include "file/LastFailureText.h"
#include "metadata/CheckedProduct.h"
#include "resource/LumfLog.h"

#include <ov/base/StringConversion.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace lumf::hdf5 {

namespace {

/// What is known of the dataset before any chunk is read.
struct ChunkLayout {
    std::vector<hsize_t> extents;
    std::vector<hsize_t> chunk;
    std::size_t elementSize = 0;
    std::size_t chunkBytes = 0;
    std::vector<ChunkFilter> filters;
    /// Whether partial edge chunks (those reaching past the dataset's
    /// extent) are stored without the filters.
    bool partialChunksUnfiltered = false;
    hsize_t fileSize = 0;
};

/// The extents of a dataset of simple dataspace; nothing otherwise, which no
/// chunked dataset has.
std::vector<hsize_t> extentsOf(hid_t dataset)
{
    const Handle space(H5Dget_space(dataset), H5Sclose);
    const int rank = space ? H5Sget_simple_extent_ndims(space.get()) : -1;
    if (rank < 1 || rank > H5S_MAX_RANK)
        return {};
    std::vector<hsize_t> extents(static_cast<std::size_t>(rank));
    if (H5Sget_simple_extent_dims(space.get(), extents.data(), nullptr) != rank)
        return {};
    return extents;
}

/// The chunk layout of `dataset`, whose creation list is `creation` and
/// whose stored elements take `elementSize` bytes; nothing, with the reason
/// in `refusal`, when it cannot be read or declares more than the file can
/// hold.
std::optional<ChunkLayout> readLayout(
    hid_t dataset, hid_t creation, std::size_t elementSize, std::string& refusal)
{
    ChunkLayout layout;
    layout.extents = extentsOf(dataset);
    const int rank = int(layout.extents.size());
    if (rank == 0) {
        refusal = "Dataset's extents cannot be read";
        return std::nullopt;
    }
    layout.chunk.resize(std::size_t(rank));
    unsigned options = 0;
    if (H5Pget_chunk(creation, rank, layout.chunk.data()) != rank
        || H5Pget_chunk_opts(creation, &options) < 0) {
        refusal = "Dataset's chunk layout cannot be read";
        return std::nullopt;
    }
    // Partial edge chunks stored unfiltered carry no sign of it in their
    // filter mask: where the layout says so, their place does.
    if ((options & ~unsigned(H5D_CHUNK_DONT_FILTER_PARTIAL_CHUNKS)) != 0) {
        refusal = "Dataset's chunk options (" + std::to_string(options) + ") cannot be read";
        return std::nullopt;
    }
    layout.partialChunksUnfiltered = options != 0;
    const std::optional<std::uint64_t> chunkElements = detail::checkedProduct(layout.chunk);
    const std::optional<std::uint64_t> chunkBytes = chunkElements
        ? detail::checkedProduct(std::array { *chunkElements, std::uint64_t(elementSize) })
        : std::nullopt;
    if (!chunkBytes || *chunkBytes == 0) {
        refusal = "Dataset's chunks are empty or larger than 2^64 bytes";
        return std::nullopt;
    }
    // HDF5 keeps chunks below 4 GiB.
    if (*chunkBytes > 0xFFFFFFFFu) {
        refusal = "Dataset's chunks of " + std::to_string(*chunkBytes)
            + " bytes are larger than HDF5 stores";
        return std::nullopt;
    }
    layout.elementSize = elementSize;
    layout.chunkBytes = std::size_t(*chunkBytes);
    std::optional<std::vector<ChunkFilter>> filters = undoableFilters(creation, refusal);
    if (!filters)
        return std::nullopt;
    const Handle file(H5Iget_file_id(dataset), H5Fclose);
    if (!file || H5Fget_filesize(file.get(), &layout.fileSize) < 0) {
        refusal = "Dataset's file size cannot be read";
        return std::nullopt;
    }
    layout.filters = std::move(*filters);
    // Every element a read takes comes out of the file, a written chunk's
    // or the fill value's: one larger than the file holds, deflated as far
    // as deflate goes, is a size the file declares but does not store.
    const std::uint64_t expansion = layout.filters.empty() ? 1 : maxDeflateExpansion;
    if (elementSize / expansion > layout.fileSize) {
        refusal = "Dataset's elements of " + std::to_string(elementSize)
            + " bytes are larger than its file of " + std::to_string(layout.fileSize)
            + " bytes holds";
        return std::nullopt;
    }
    return layout;
}

/// True when `selection` lies inside `extents`; empty counts are taken as
/// selecting nothing.
bool fitsExtents(const ElementSelection& selection, const std::vector<hsize_t>& extents)
{
    const std::size_t rank = extents.size();
    if (selection.start.size() != rank || selection.count.size() != rank
        || selection.stride.size() != rank || selection.memoryStride == 0)
        return false;
    for (std::size_t axis = 0; axis < rank; ++axis) {
        const hsize_t count = selection.count[axis];
        const hsize_t stride = selection.stride[axis];
        if (stride == 0)
            return false;
        if (count == 0)
            continue;
        if (selection.start[axis] >= extents[axis]
            || count - 1 > (extents[axis] - 1 - selection.start[axis]) / stride)
            return false;
    }
    return true;
}

/// The chunk cells along one axis that hold selected elements, worked out
/// on demand rather than listed: a selection along an axis of 10^8 cells
/// would need 8 bytes each.
class AxisCells {
public:
    AxisCells(hsize_t start, hsize_t stride, hsize_t count, hsize_t chunk)
        : m_start(start)
        , m_stride(stride)
        , m_chunk(chunk)
        // Gaps smaller than a chunk leave no cell between the ends empty;
        // larger ones put every selected index in a cell of its own.
        , m_contiguous(stride < chunk)
    {
        if (count == 0)
            return;
        m_first = start / chunk;
        m_size = m_contiguous ? (start + (count - 1) * stride) / chunk - m_first + 1 : count;
    }

    hsize_t size() const { return m_size; }
    /// The element offset of cell `index` of those selected.
    hsize_t offset(hsize_t index) const
    {
        return m_contiguous ? (m_first + index) * m_chunk
                            : (m_start + index * m_stride) / m_chunk * m_chunk;
    }

private:
    hsize_t m_start;
    hsize_t m_stride;
    hsize_t m_chunk;
    bool m_contiguous;
    hsize_t m_first = 0;
    hsize_t m_size = 0;
};

/// The selected cells along each axis; their product is the number of
/// chunks the selection declares, nothing when it passes 2^64.
std::vector<AxisCells> selectedCells(const ChunkLayout& layout, const ElementSelection& selection,
    std::optional<std::uint64_t>& declared)
{
    std::vector<AxisCells> cells;
    std::vector<std::uint64_t> counts;
    for (std::size_t axis = 0; axis < layout.extents.size(); ++axis) {
        cells.emplace_back(selection.start[axis], selection.stride[axis], selection.count[axis],
            layout.chunk[axis]);
        counts.push_back(cells.back().size());
    }
    declared = detail::checkedProduct(counts);
    return cells;
}

/// Calls `visit` with the offset of every selected chunk in row-major order,
/// while it returns true; false when `visit` stopped it.
template <typename Visit>
bool forEachSelectedChunk(const std::vector<AxisCells>& cells, Visit visit)
{
    for (const AxisCells& axis : cells)
        if (axis.size() == 0)
            return true;
    std::vector<hsize_t> at(cells.size(), 0);
    std::vector<hsize_t> offset(cells.size());
    for (;;) {
        for (std::size_t axis = 0; axis < cells.size(); ++axis)
            offset[axis] = cells[axis].offset(at[axis]);
        if (!visit(offset))
            return false;
        std::size_t axis = cells.size();
        while (axis > 0 && ++at[axis - 1] == cells[axis - 1].size())
            at[--axis] = 0;
        if (axis == 0)
            return true;
    }
}

bool holdsSelected(
    const hsize_t* offset, const ChunkLayout& layout, const ElementSelection& selection)
{
    for (std::size_t axis = 0; axis < layout.extents.size(); ++axis)
        if (selectedWithin(selection.start[axis], selection.stride[axis], selection.count[axis],
                offset[axis], offset[axis] + layout.chunk[axis])
                .count
            == 0)
            return false;
    return true;
}

/// True when `offset` lies on the dataset's chunk grid.
bool onChunkGrid(const hsize_t* offset, const ChunkLayout& layout)
{
    for (std::size_t axis = 0; axis < layout.extents.size(); ++axis)
        if (offset[axis] % layout.chunk[axis] != 0)
            return false;
    return true;
}

/// True when the chunk at `offset` passed through the layout's filters:
/// every chunk of a filtered dataset, but for the partial edge chunks of
/// one that stores those unfiltered. HDF5 tells them by the dataset's
/// present extents, as it does when it writes them.
bool isFiltered(const hsize_t* offset, const ChunkLayout& layout)
{
    if (layout.filters.empty())
        return false;
    if (!layout.partialChunksUnfiltered)
        return true;
    for (std::size_t axis = 0; axis < layout.extents.size(); ++axis)
        if (offset[axis] >= layout.extents[axis]
            || layout.extents[axis] - offset[axis] < layout.chunk[axis])
            return false;
    return true;
}

/// True when `size` stored bytes can hold the chunk at `offset`: exactly
/// its bytes unfiltered; filtered, no more than deflate can expand.
bool storedSizeFits(hsize_t size, const hsize_t* offset, const ChunkLayout& layout)
{
    if (size == 0 || size > layout.fileSize)
        return false;
    return isFiltered(offset, layout) ? layout.chunkBytes / maxDeflateExpansion <= size
                                      : size == layout.chunkBytes;
}

std::string storedSizeRefusal(hsize_t size, const ChunkLayout& layout)
{
    return "Chunk stores " + std::to_string(size) + " bytes, which cannot hold its "
        + std::to_string(layout.chunkBytes);
}

/// True when the `count` bytes at the HDF5 address `address` lie within
/// `file`, as StoredFile::read takes them.
bool liesInFile(const StoredFile& file, std::uint64_t address, std::uint64_t count)
{
    return address <= file.size && count <= file.size - address
        && file.base <= file.size - address - count && file.liesBelowEnd(address, count);
}

/// One chunk HDF5 listed, and the place and size it gave.
struct ListedChunk {
    std::vector<hsize_t> offset;
    haddr_t address = HADDR_UNDEF;
    hsize_t size = 0;
};

/// The written chunks holding selected elements, without repeats, as HDF5
/// lists them; nothing when the index cannot be read, a chunk lies off the
/// chunk grid, or there are more than maxListedChunks. HDF5 1.10 walks its
/// whole index for each chunk it lists, so this is kept for few chunks.
std::optional<std::vector<ListedChunk>> listedChunks(hid_t dataset, hid_t space, hsize_t written,
    const ChunkLayout& layout, const ElementSelection& selection)
{
    if (written > maxListedChunks)
        return std::nullopt;
    const std::size_t rank = layout.extents.size();
    std::vector<ListedChunk> chunks;
    for (hsize_t index = 0; index < written; ++index) {
        ListedChunk chunk { std::vector<hsize_t>(rank) };
        unsigned mask = 0;
        if (H5Dget_chunk_info(
                dataset, space, index, chunk.offset.data(), &mask, &chunk.address, &chunk.size)
            < 0)
            return std::nullopt;
        if (!onChunkGrid(chunk.offset.data(), layout))
            return std::nullopt;
        if (chunk.address != HADDR_UNDEF && holdsSelected(chunk.offset.data(), layout, selection))
            chunks.push_back(std::move(chunk));
    }
    std::sort(chunks.begin(), chunks.end(),
        [](const ListedChunk& a, const ListedChunk& b) { return a.offset < b.offset; });
    chunks.erase(
        std::unique(chunks.begin(), chunks.end(),
            [](const ListedChunk& a, const ListedChunk& b) { return a.offset == b.offset; }),
        chunks.end());
    return chunks;
}

/// True when every element of `type` is stored in its own bytes, as
/// H5Tconvert can convert it without the file: no variable-length data or
/// references anywhere in it.
bool hasFixedSize(hid_t type)
{
    switch (H5Tget_class(type)) {
    case H5T_INTEGER:
    case H5T_FLOAT:
    case H5T_BITFIELD:
    case H5T_OPAQUE:
        return true;
    case H5T_STRING:
        return H5Tis_variable_str(type) == 0;
    case H5T_ENUM:
    case H5T_ARRAY: {
        const Handle super(H5Tget_super(type), H5Tclose);
        return super && hasFixedSize(super.get());
    }
    case H5T_COMPOUND: {
        const int members = H5Tget_nmembers(type);
        for (int index = 0; index < members; ++index) {
            const Handle member(H5Tget_member_type(type, unsigned(index)), H5Tclose);
            if (!member || !hasFixedSize(member.get()))
                return false;
        }
        return members > 0;
    }
    default:
        return false;
    }
}

/// One read: what it reads, where it places it, and why it failed.
struct ChunkRead {
    hid_t dataset = H5I_INVALID_HID;
    const ChunkLayout& layout;
    const ElementSelection& selection;
    ChunkPlacer& placer;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> scratch;
    std::string refusal;

    /// False, with `reason` as the refusal.
    bool refuse(std::string reason)
    {
        refusal = std::move(reason);
        return false;
    }

    /// Undoes the filters of the stored bytes in `bytes` and places them.
    bool decodeAndPlace(unsigned filterMask, const hsize_t* offset)
    {
        // A chunk stored unfiltered skips every filter, whatever its mask.
        const unsigned skipped = isFiltered(offset, layout) ? filterMask : ~0u;
        if (!undoFilters(layout.filters, skipped, layout.chunkBytes, bytes, scratch, refusal))
            return false;
        return placer.place(bytes, offset) || refuse("Chunk's elements cannot be converted");
    }
};

/// How the records of the dataset `dataset`, of `layout`, in a newer
/// index of `kind` place its chunks; nothing when its largest extent cannot
/// be read, or an extensible array's is not unlimited along exactly one
/// axis, as HDF5 makes them.
std::optional<ChunkGrid> gridOf(
    hid_t dataset, const ChunkLayout& layout, ChunkIndexPlace::Kind kind)
{
    const std::size_t rank = layout.extents.size();
    const Handle space(H5Dget_space(dataset), H5Sclose);
    std::vector<hsize_t> extents(rank), maxExtents(rank);
    if (!space
        || H5Sget_simple_extent_dims(space.get(), extents.data(), maxExtents.data()) != int(rank))
        return std::nullopt;
    ChunkGrid grid { std::vector<std::uint64_t>(layout.chunk.begin(), layout.chunk.end()),
        std::vector<std::uint64_t>(rank, 1), 0, layout.chunkBytes, !layout.filters.empty() };
    std::size_t unlimitedAxes = 0;
    for (std::size_t axis = 0; axis < rank; ++axis) {
        if (maxExtents[axis] == H5S_UNLIMITED) {
            unlimitedAxes += 1;
            grid.unlimitedAxis = axis;
        } else {
            grid.maxChunks[axis] = maxExtents[axis] / layout.chunk[axis]
                + (maxExtents[axis] % layout.chunk[axis] != 0);
        }
    }
    if ((kind == ChunkIndexPlace::Kind::extensibleArray && unlimitedAxes != 1)
        || (kind == ChunkIndexPlace::Kind::fixedArray && unlimitedAxes != 0))
        return std::nullopt;
    return grid;
}

/// Calls `visit` with every chunk the index `index` of `dataset` (of
/// `layout`) records, in one pass over the index as `file` stores it, while
/// `visit` returns true. Nothing for an index that is not walked so (a
/// single chunk, an implicit index, a newer index whose grid cannot be
/// described), which leaves the read to HDF5's own lookups. False, the
/// reason in `refusal` where the walk gave one, when the index is damaged
/// or `visit` returned false.
std::optional<bool> walkIndex(hid_t dataset, const ChunkLayout& layout, const StoredFile& file,
    const ChunkIndexPlace& index, const std::function<bool(const TreeChunk&)>& visit,
    std::string& refusal)
{
    const std::size_t rank = layout.extents.size();
    // A dataset no chunk was ever written to has no index.
    if (index.kind == ChunkIndexPlace::Kind::version1Tree)
        return file.isUndefinedAddress(index.address)
            || forEachTreeChunk(file, index.address, rank, visit, refusal);
    if (index.kind != ChunkIndexPlace::Kind::fixedArray
        && index.kind != ChunkIndexPlace::Kind::extensibleArray
        && index.kind != ChunkIndexPlace::Kind::version2Tree)
        return std::nullopt;
    const std::optional<ChunkGrid> grid = gridOf(dataset, layout, index.kind);
    if (!grid)
        return std::nullopt;
    if (file.isUndefinedAddress(index.address))
        return true;
    switch (index.kind) {
    case ChunkIndexPlace::Kind::fixedArray:
        return forEachFixedArrayChunk(file, index.address, *grid, visit);
    case ChunkIndexPlace::Kind::extensibleArray:
        return forEachExtensibleArrayChunk(file, index.address, *grid, visit);
    default:
        return forEachVersion2TreeChunk(file, index.address, *grid, visit, refusal);
    }
}

/// The refusal of an index whose walk failed without a reason of its own.
std::string damagedIndexRefusal()
{
    return "Dataset's chunk index is damaged or records more than "
        + std::to_string(maxIndexedChunks) + " chunks";
}

/// Reads every chunk the index `index` records, from the file's bytes, as
/// walkIndex walks it; nothing where walkIndex does not walk it.
std::optional<bool> readFromIndex(
    ChunkRead& read, const StoredFile& file, const ChunkIndexPlace& index)
{
    const ChunkLayout& layout = read.layout;
    const std::size_t rank = layout.extents.size();
    std::vector<hsize_t> offset(rank);
    const std::optional<bool> walked = walkIndex(
        read.dataset, layout, file, index,
        [&](const TreeChunk& chunk) {
            std::copy(chunk.offset, chunk.offset + rank, offset.begin());
            if (!onChunkGrid(offset.data(), layout))
                return read.refuse("Chunk lies off the chunk grid");
            if (!holdsSelected(offset.data(), layout, read.selection))
                return true;
            if (!storedSizeFits(chunk.size, offset.data(), layout))
                return read.refuse(storedSizeRefusal(chunk.size, layout));
            read.bytes.resize(chunk.size);
            if (!file.read(chunk.address, chunk.size, read.bytes.data()))
                return read.refuse("Chunk lies outside the file");
            return read.decodeAndPlace(chunk.filterMask, offset.data());
        },
        read.refusal);
    if (walked && !*walked && read.refusal.empty())
        read.refusal = damagedIndexRefusal();
    return walked;
}

/// Reads the chunk at `offset` through H5Dread_chunk, which reads as many
/// bytes as its own lookup of the chunk finds: `size` must be what
/// H5Dget_chunk_storage_size gave for it.
bool readThroughHdf5(ChunkRead& read, const hsize_t* offset, hsize_t size)
{
    if (!storedSizeFits(size, offset, read.layout))
        return read.refuse(storedSizeRefusal(size, read.layout));
    read.bytes.resize(std::size_t(size));
    std::uint32_t mask = 0;
    if (H5Dread_chunk(read.dataset, H5P_DEFAULT, offset, &mask, read.bytes.data()) < 0)
        return read.refuse("Chunk cannot be read");
    return read.decodeAndPlace(mask, offset);
}

/// True when HDF5's last failure to give a chunk's storage size says only
/// that the chunk was never written.
bool lastLookupFoundNoChunk()
{
    bool notWritten = false;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_DOWNWARD,
        [](unsigned, const H5E_error2_t* error, void* found) -> herr_t {
            if (error->desc && std::strcmp(error->desc, "chunk storage is not allocated") == 0)
                *static_cast<bool*>(found) = true;
            return 0;
        },
        &notWritten);
    return notWritten;
}

/// Reads each selected chunk by HDF5's own lookup of its place, which
/// descends the index rather than walking it. Only where that lookup's
/// storage size is what H5Dread_chunk reads: filtered chunks, and the
/// indexes of the newer format (which size unfiltered chunks by the layout).
bool readByLookup(ChunkRead& read, const std::vector<AxisCells>& cells)
{
    return forEachSelectedChunk(cells, [&](const std::vector<hsize_t>& offset) {
        hsize_t size = 0;
        if (H5Dget_chunk_storage_size(read.dataset, offset.data(), &size) < 0)
            return lastLookupFoundNoChunk() || read.refuse("Dataset's chunk index cannot be read");
        return size == 0 || readThroughHdf5(read, offset.data(), size);
    });
}

/// Reads a chunk whose place and size HDF5 listed from its index, once
/// both lie in the file and its own lookup gives the same size.
bool readIndexedChunk(ChunkRead& read, const hsize_t* offset, haddr_t address, hsize_t size)
{
    if (address > read.layout.fileSize || size > read.layout.fileSize - address)
        return read.refuse("Chunk lies outside the file");
    hsize_t readSize = 0;
    if (H5Dget_chunk_storage_size(read.dataset, offset, &readSize) < 0 || readSize != size)
        return read.refuse("Chunk's index records " + std::to_string(size)
            + " stored bytes, its lookup " + std::to_string(readSize));
    return readThroughHdf5(read, offset, size);
}

/// Reads the chunks HDF5 lists, few of many declared.
bool readListed(ChunkRead& read, hid_t space, hsize_t written)
{
    const std::optional<std::vector<ListedChunk>> chunks
        = listedChunks(read.dataset, space, written, read.layout, read.selection);
    if (!chunks)
        return read.refuse("Dataset's chunk index cannot be listed (" + std::to_string(written)
            + " written chunks, at most " + std::to_string(maxListedChunks)
            + " of a sparse selection)");
    for (const ListedChunk& chunk : *chunks)
        if (!readIndexedChunk(read, chunk.offset.data(), chunk.address, chunk.size))
            return false;
    return true;
}

/// Reads each selected chunk by its place in the index, which HDF5 1.10
/// walks for each one: kept for what no other way reads safely (an
/// unfiltered version 1 B-tree whose file's bytes cannot be read, such as
/// one in memory open for writing), and bounded.
bool readByPlace(
    ChunkRead& read, const std::vector<AxisCells>& cells, std::uint64_t declared, hsize_t written)
{
    if (written != 0 && declared > maxPlaceLookupWork / written)
        return read.refuse("Dataset's chunks cannot be looked up (" + std::to_string(declared)
            + " selected of " + std::to_string(written) + " written)");
    return forEachSelectedChunk(cells, [&](const std::vector<hsize_t>& offset) {
        haddr_t address = HADDR_UNDEF;
        hsize_t size = 0;
        unsigned mask = 0;
        if (H5Dget_chunk_info_by_coord(read.dataset, offset.data(), &mask, &address, &size) < 0)
            return read.refuse("Dataset's chunk index cannot be read");
        return address == HADDR_UNDEF || readIndexedChunk(read, offset.data(), address, size);
    });
}

/// The bytes of the dataset's file to read its chunk index from: a
/// read-only file's as described once per opening, those of a file open
/// for writing as they stand once HDF5 has written out what it holds.
/// Nothing when they cannot be read, or (with the refusal set) when HDF5
/// cannot write the file out.
std::optional<StoredFile> storedBytesOf(hid_t dataset, std::string& refusal)
{
    if (isFileWrittenHere(dataset))
        return flushedOwnFileOf(dataset, refusal);
    const StoredFile* file = storedFileOf(dataset, &refusal);
    if (!file)
        return std::nullopt;
    return *file;
}

/// The dataset's bytes as stored: its file's, and where its object header
/// starts among them.
struct StoredDataset {
    StoredFile file;
    std::uint64_t header = 0;
};

/// The stored bytes of `dataset`, as storedBytesOf gives them.
std::optional<StoredDataset> storedDatasetOf(hid_t dataset, std::string& refusal)
{
    std::optional<StoredFile> file = storedBytesOf(dataset, refusal);
    H5O_info_t info {};
    if (!file || H5Oget_info2(dataset, &info, H5O_INFO_BASIC) < 0)
        return std::nullopt;
    return StoredDataset { std::move(*file), info.addr };
}

/// True when the dataset of creation list `creation` stores a fill value:
/// only one its writer set is stored.
bool storesItsFillValue(hid_t creation)
{
    H5D_fill_value_t state = H5D_FILL_VALUE_UNDEFINED;
    return H5Pfill_value_defined(creation, &state) < 0 || state == H5D_FILL_VALUE_USER_DEFINED;
}

/// Why the fill value the dataset `stored` stores may not be copied out by
/// HDF5 (datasetMessagesFault, which the opening of a dataset in a file
/// open for reading has asked already); empty when it may.
std::string fillValueRefusal(hid_t dataset, const std::optional<StoredDataset>& stored)
{
    // The program's own file open for writing holds the value HDF5 wrote.
    if (!stored)
        return isFileWrittenHere(dataset) ? std::string()
                                          : "Dataset's fill value cannot be checked";
    const std::string fault = datasetMessagesFault(stored->file, stored->header);
    return fault.empty() ? fault : "Damaged dataset: " + fault;
}

/// The fill value of the read in the memory form `conversion` gives, once
/// the value stored is known to be as large as HDF5 takes it to be; nothing
/// with the reason in `refusal` otherwise.
std::optional<std::vector<unsigned char>> checkedFillValue(hid_t dataset, hid_t creation,
    const Conversion& conversion, const std::optional<StoredDataset>& stored, std::string& refusal)
{
    // Only a value asked for in a memory form is copied out by HDF5.
    if (conversion.memory >= 0 && storesItsFillValue(creation)) {
        refusal = fillValueRefusal(dataset, stored);
        if (!refusal.empty())
            return std::nullopt;
    }
    std::optional<std::vector<unsigned char>> fill = fillValue(creation, conversion);
    if (!fill)
        refusal = "Dataset's fill value cannot be converted";
    return fill;
}

/// Reads the written chunks of the selection in one pass over the index or
/// by lookups that descend it, as the index allows.
bool readWrittenChunks(ChunkRead& read, const std::optional<StoredDataset>& stored,
    const std::vector<AxisCells>& cells, std::uint64_t declared)
{
    const std::optional<ChunkIndexPlace> index = stored
        ? chunkIndexOf(stored->file, stored->header, read.layout.extents.size())
        : std::nullopt;
    if (index)
        if (const std::optional<bool> done = readFromIndex(read, stored->file, *index))
            return *done;
    // HDF5 1.10 counts the chunks in one walk of its index.
    const Handle space(H5Dget_space(read.dataset), H5Sclose);
    hsize_t written = 0;
    if (!space || H5Dget_num_chunks(read.dataset, space.get(), &written) < 0)
        return read.refuse("Dataset's chunk index cannot be read");
    if (declared > written * lookupFactor + lookupAllowance)
        return readListed(read, space.get(), written);
    const bool lookupSizesReads = (index && index->kind != ChunkIndexPlace::Kind::version1Tree)
        || !read.layout.filters.empty();
    return lookupSizesReads ? readByLookup(read, cells)
                            : readByPlace(read, cells, declared, written);
}

bool readChunks(hid_t dataset, const ObjectPlace& place, std::size_t storedElementSize,
    const Conversion& conversion, const ElementSelection& selection, void* buffer)
{
    QuietErrors quiet;
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!creation || H5Pget_layout(creation.get()) != H5D_CHUNKED)
        return refuseRead(place, "Dataset's chunk layout cannot be read");
    std::string refusal;
    const std::optional<ChunkLayout> layout
        = readLayout(dataset, creation.get(), storedElementSize, refusal);
    if (!layout)
        return refuseRead(place, refusal);
    if (!fitsExtents(selection, layout->extents))
        return refuseRead(place, "Selection reaches past the dataset's extents");
    std::optional<std::uint64_t> declared;
    const std::vector<AxisCells> cells = selectedCells(*layout, selection, declared);
    if (!declared)
        return refuseRead(place, "Selection declares more than 2^64 chunks");
    if (*declared == 0)
        return true;
    const std::optional<StoredDataset> stored = storedDatasetOf(dataset, refusal);
    if (!stored && !refusal.empty())
        return refuseRead(place, refusal);
    // Places no written chunk holds keep the fill value; written chunks are
    // placed over it as they are read, none kept.
    const std::optional<std::vector<unsigned char>> fill
        = checkedFillValue(dataset, creation.get(), conversion, stored, refusal);
    if (!fill)
        return refuseRead(place, refusal);
    ChunkPlacer placer(layout->chunk, layout->elementSize, selection, conversion, buffer);
    placer.fill(*fill);
    ChunkRead read { dataset, *layout, selection, placer, {}, {}, {} };
    return readWrittenChunks(read, stored, cells, *declared) || refuseRead(place, read.refusal);
}

/// Why the chunk `chunk` at `offset` cannot be copied as its index record
/// says: it lies off the chunk grid, stores a size the chunk cannot have,
/// or lies outside the file. Empty when it can.
std::string recordRefusal(const TreeChunk& chunk, const hsize_t* offset, const ChunkLayout& layout,
    const StoredFile& file)
{
    if (!onChunkGrid(offset, layout))
        return "Chunk lies off the chunk grid";
    if (!storedSizeFits(chunk.size, offset, layout))
        return storedSizeRefusal(chunk.size, layout);
    if (!liesInFile(file, chunk.address, chunk.size))
        return "Chunk lies outside the file";
    return {};
}

/// Reads the first element of `dataset`, of `layout`, in its stored form:
/// a read walks the whole index. True for a dataset of no elements.
bool firstElementReads(hid_t dataset, const ObjectPlace& place, const ChunkLayout& layout)
{
    if (std::find(layout.extents.begin(), layout.extents.end(), hsize_t(0)) != layout.extents.end())
        return true;
    ElementSelection first = wholeDataset(layout.extents);
    std::fill(first.count.begin(), first.count.end(), hsize_t(1));
    std::vector<unsigned char> element(layout.elementSize);
    Conversion conversion;
    conversion.memorySize = layout.elementSize;
    return readChunks(dataset, place, layout.elementSize, conversion, first, element.data());
}

} // namespace

ElementSelection wholeDataset(const std::vector<hsize_t>& extents)
{
    return { std::vector<hsize_t>(extents.size(), 0), extents,
        std::vector<hsize_t>(extents.size(), 1), 1 };
}

bool refuseRead(const ObjectPlace& place, const std::string& refusal)
{
    const std::string text
        = (refusal.empty() ? "Dataset cannot be read" : refusal) + describeObject(place);
    LUMF_LOG(error) << ov::utf8_to_wstring(text);
    detail::setLastFailure(text);
    return false;
}

std::string withHdf5Reason(const std::string& what)
{
    const std::string reason = errorStackReason();
    return reason.empty() ? what : what + ": " + reason;
}

bool isChunked(hid_t dataset)
{
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    return creation && H5Pget_layout(creation.get()) == H5D_CHUNKED;
}

bool readChunked(hid_t dataset, const ObjectPlace& place, hid_t memoryType,
    const ElementSelection& selection, void* buffer)
{
    const Handle stored(H5Dget_type(dataset), H5Tclose);
    if (!stored || !hasFixedSize(stored.get()))
        return refuseRead(place, "Dataset's elements have no fixed size");
    Conversion conversion;
    conversion.stored = stored.get();
    conversion.memory = memoryType;
    conversion.memorySize = H5Tget_size(memoryType);
    const htri_t same = H5Tequal(stored.get(), memoryType);
    conversion.needed = same == 0;
    conversion.needsBackground = H5Tget_class(memoryType) == H5T_COMPOUND;
    const std::size_t storedSize = H5Tget_size(stored.get());
    if (same < 0 || storedSize == 0 || conversion.memorySize == 0)
        return refuseRead(place, "Dataset's datatype cannot be converted");
    return readChunks(dataset, place, storedSize, conversion, selection, buffer);
}

bool readWholeDataset(hid_t dataset, const ObjectPlace& place, hid_t memoryType, void* buffer)
{
    if (!isChunked(dataset))
        return readUnchunked(dataset, place, memoryType, H5S_ALL, H5S_ALL, buffer);
    return readChunked(dataset, place, memoryType, wholeDataset(extentsOf(dataset)), buffer);
}

bool fillValueFitsItsType(hid_t dataset, const ObjectPlace& place)
{
    QuietErrors quiet;
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (creation && !storesItsFillValue(creation.get()))
        return true;
    std::string refusal;
    const std::optional<StoredDataset> stored = storedDatasetOf(dataset, refusal);
    if (refusal.empty())
        refusal = fillValueRefusal(dataset, stored);
    return refusal.empty() || refuseRead(place, refusal);
}

bool chunkIndexHoldsItsChunks(
    hid_t dataset, haddr_t header, const ObjectPlace& place, std::size_t storedElementSize)
{
    QuietErrors quiet;
    std::string refusal;
    const std::optional<StoredFile> file = storedBytesOf(dataset, refusal);
    // Most datasets of a material file are small and unchunked: their
    // layout is read from the header's bytes, without asking HDF5 for the
    // creation list.
    if (file && storesUnchunked(*file, header))
        return true;
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!creation)
        return refuseRead(place, "Dataset's layout cannot be read");
    if (H5Pget_layout(creation.get()) != H5D_CHUNKED)
        return true;
    const std::optional<ChunkLayout> layout
        = readLayout(dataset, creation.get(), storedElementSize, refusal);
    if (!layout)
        return refuseRead(place, refusal);
    const std::optional<ChunkIndexPlace> index
        = file ? chunkIndexOf(*file, header, layout->extents.size()) : std::nullopt;
    std::vector<hsize_t> offset(layout->extents.size());
    const std::optional<bool> walked = index
        ? walkIndex(
            dataset, *layout, *file, *index,
            [&](const TreeChunk& chunk) {
                std::copy(chunk.offset, chunk.offset + offset.size(), offset.begin());
                refusal = recordRefusal(chunk, offset.data(), *layout, *file);
                return refusal.empty();
            },
            refusal)
        : std::nullopt;
    if (walked)
        return *walked || refuseRead(place, refusal.empty() ? damagedIndexRefusal() : refusal);
    // An index only HDF5 walks (a single chunk, an implicit one), or one
    // whose bytes cannot be read: any read of one element walks it.
    return firstElementReads(dataset, place, *layout);
}

bool readChunkedStoredForm(
    hid_t dataset, const ObjectPlace& place, std::size_t storedElementSize, void* buffer)
{
    if (storedElementSize == 0)
        return refuseRead(place, "Dataset's elements are stored in no bytes");
    Conversion conversion;
    conversion.memorySize = storedElementSize;
    return readChunks(
        dataset, place, storedElementSize, conversion, wholeDataset(extentsOf(dataset)), buffer);
}

} // namespace lumf::hdf5
