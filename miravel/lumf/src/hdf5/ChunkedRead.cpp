#include "ChunkedRead.h"

#include "ChunkFilters.h"
#include "metadata/CheckedProduct.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace lumf::hdf5 {

namespace {

/// The selected indices along one axis that fall within [from, to).
struct IndexRange {
    hsize_t first = 0;
    hsize_t count = 0;
};

IndexRange selectedWithin(hsize_t start, hsize_t stride, hsize_t count, hsize_t from, hsize_t to)
{
    if (to <= start || count == 0)
        return {};
    const hsize_t first = from <= start ? 0 : (from - start + stride - 1) / stride;
    const hsize_t last = std::min((to - 1 - start) / stride, count - 1);
    if (first > last)
        return {};
    return { first, last - first + 1 };
}

/// What is known of the dataset before any chunk is read.
struct ChunkLayout {
    std::vector<hsize_t> extents;
    std::vector<hsize_t> chunk;
    std::size_t elementSize = 0;
    std::size_t chunkBytes = 0;
    std::vector<ChunkFilter> filters;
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

std::optional<ChunkLayout> readLayout(hid_t dataset, hid_t creation, std::size_t elementSize)
{
    ChunkLayout layout;
    layout.extents = extentsOf(dataset);
    const int rank = int(layout.extents.size());
    if (rank == 0)
        return std::nullopt;
    layout.chunk.resize(std::size_t(rank));
    unsigned options = 0;
    // Partial edge chunks stored unfiltered carry no sign of it in their
    // filter mask; this program's writers never ask for them.
    if (H5Pget_chunk(creation, rank, layout.chunk.data()) != rank
        || H5Pget_chunk_opts(creation, &options) < 0 || options != 0)
        return std::nullopt;
    const std::optional<std::uint64_t> chunkElements = detail::checkedProduct(layout.chunk);
    const std::optional<std::uint64_t> chunkBytes = chunkElements
        ? detail::checkedProduct(std::array { *chunkElements, std::uint64_t(elementSize) })
        : std::nullopt;
    // HDF5 keeps chunks below 4 GiB.
    if (!chunkBytes || *chunkBytes == 0 || *chunkBytes > 0xFFFFFFFFu)
        return std::nullopt;
    layout.elementSize = elementSize;
    layout.chunkBytes = std::size_t(*chunkBytes);
    std::optional<std::vector<ChunkFilter>> filters = undoableFilters(creation);
    const Handle file(H5Iget_file_id(dataset), H5Fclose);
    if (!filters || !file || H5Fget_filesize(file.get(), &layout.fileSize) < 0)
        return std::nullopt;
    layout.filters = std::move(*filters);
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

/// One chunk that holds selected elements.
struct StoredChunk {
    std::vector<hsize_t> offset;
    haddr_t address = HADDR_UNDEF;
    hsize_t size = 0;
};

/// The chunk cells along one axis that hold selected elements.
std::vector<hsize_t> selectedCells(hsize_t start, hsize_t stride, hsize_t count, hsize_t chunk)
{
    std::vector<hsize_t> cells;
    if (count == 0)
        return cells;
    if (stride < chunk) {
        // Gaps smaller than a chunk leave no cell between the ends empty.
        const hsize_t first = start / chunk;
        const hsize_t last = (start + (count - 1) * stride) / chunk;
        for (hsize_t cell = first; cell <= last; ++cell)
            cells.push_back(cell * chunk);
    } else {
        for (hsize_t index = 0; index < count; ++index)
            cells.push_back((start + index * stride) / chunk * chunk);
    }
    return cells;
}

bool holdsSelected(const std::vector<hsize_t>& offset, const ChunkLayout& layout,
    const ElementSelection& selection)
{
    for (std::size_t axis = 0; axis < offset.size(); ++axis)
        if (selectedWithin(selection.start[axis], selection.stride[axis], selection.count[axis],
                offset[axis], offset[axis] + layout.chunk[axis])
                .count
            == 0)
            return false;
    return true;
}

/// Calls `visit` for every combination of one entry of each list.
template <typename Visit>
void forEachCombination(const std::vector<std::vector<hsize_t>>& lists, Visit visit)
{
    std::vector<std::size_t> at(lists.size(), 0);
    std::vector<hsize_t> values(lists.size());
    for (;;) {
        for (std::size_t axis = 0; axis < lists.size(); ++axis)
            values[axis] = lists[axis][at[axis]];
        visit(values);
        std::size_t axis = lists.size();
        while (axis > 0 && ++at[axis - 1] == lists[axis - 1].size())
            at[--axis] = 0;
        if (axis == 0)
            return;
    }
}

/// The written chunks holding selected elements, without repeats, and
/// whether they hold them all; nothing when the index cannot be read, a
/// chunk lies off the chunk grid, or listing the chunks would cost far
/// more than they hold.
std::optional<std::vector<StoredChunk>> writtenChunks(hid_t dataset, const ChunkLayout& layout,
    const ElementSelection& selection, bool& coversSelection)
{
    const std::size_t rank = layout.extents.size();
    std::vector<std::vector<hsize_t>> cells(rank);
    for (std::size_t axis = 0; axis < rank; ++axis)
        cells[axis] = selectedCells(selection.start[axis], selection.stride[axis],
            selection.count[axis], layout.chunk[axis]);
    std::vector<std::uint64_t> cellCounts;
    for (const auto& axisCells : cells)
        cellCounts.push_back(axisCells.size());
    const std::optional<std::uint64_t> declared = detail::checkedProduct(cellCounts);
    // HDF5 1.10 asks for the dataspace, but counts and lists every chunk.
    const Handle space(H5Dget_space(dataset), H5Sclose);
    hsize_t written = 0;
    if (!declared || !space || H5Dget_num_chunks(dataset, space.get(), &written) < 0)
        return std::nullopt;
    std::vector<StoredChunk> chunks;
    if (*declared == 0) {
        coversSelection = true;
        return chunks;
    }
    if (*declared <= written * lookupFactor + lookupAllowance) {
        bool failed = false;
        forEachCombination(cells, [&](const std::vector<hsize_t>& offset) {
            StoredChunk chunk { offset };
            unsigned mask = 0;
            if (failed
                || H5Dget_chunk_info_by_coord(
                       dataset, offset.data(), &mask, &chunk.address, &chunk.size)
                    < 0) {
                failed = true;
                return;
            }
            if (chunk.address != HADDR_UNDEF)
                chunks.push_back(std::move(chunk));
        });
        if (failed)
            return std::nullopt;
    } else {
        if (written > maxListedChunks)
            return std::nullopt;
        for (hsize_t index = 0; index < written; ++index) {
            StoredChunk chunk { std::vector<hsize_t>(rank) };
            unsigned mask = 0;
            if (H5Dget_chunk_info(dataset, space.get(), index, chunk.offset.data(), &mask,
                    &chunk.address, &chunk.size)
                < 0)
                return std::nullopt;
            for (std::size_t axis = 0; axis < rank; ++axis)
                if (chunk.offset[axis] % layout.chunk[axis] != 0)
                    return std::nullopt;
            if (chunk.address != HADDR_UNDEF && holdsSelected(chunk.offset, layout, selection))
                chunks.push_back(std::move(chunk));
        }
        std::sort(chunks.begin(), chunks.end(),
            [](const StoredChunk& a, const StoredChunk& b) { return a.offset < b.offset; });
        chunks.erase(
            std::unique(chunks.begin(), chunks.end(),
                [](const StoredChunk& a, const StoredChunk& b) { return a.offset == b.offset; }),
            chunks.end());
    }
    coversSelection = chunks.size() == *declared;
    return chunks;
}

/// Reads the stored bytes of `chunk` and undoes its filters: exactly the
/// chunk's declared bytes, or false.
bool decodeChunk(hid_t dataset, const ChunkLayout& layout, const StoredChunk& chunk,
    std::vector<unsigned char>& bytes, std::vector<unsigned char>& scratch)
{
    if (chunk.size == 0 || chunk.address > layout.fileSize
        || chunk.size > layout.fileSize - chunk.address)
        return false;
    // Without a filter, the stored size must already be the chunk's; with
    // one, what it can expand to bounds what is read at all.
    if (layout.filters.empty() ? chunk.size != layout.chunkBytes
                               : layout.chunkBytes / maxDeflateExpansion > chunk.size)
        return false;
    // H5Dread_chunk reads as many bytes as its own lookup of the chunk
    // finds, which in a damaged file need not be those the index listed.
    hsize_t readSize = 0;
    if (H5Dget_chunk_storage_size(dataset, chunk.offset.data(), &readSize) < 0
        || readSize != chunk.size)
        return false;
    bytes.resize(std::size_t(chunk.size));
    std::uint32_t mask = 0;
    if (H5Dread_chunk(dataset, H5P_DEFAULT, chunk.offset.data(), &mask, bytes.data()) < 0)
        return false;
    return undoFilters(layout.filters, mask, layout.chunkBytes, bytes, scratch);
}

/// A stretch of selected elements along the last axis, in chunk and memory
/// elements.
struct Run {
    std::uint64_t chunkIndex = 0;
    std::uint64_t chunkStep = 0;
    std::uint64_t memoryIndex = 0;
    std::uint64_t memoryStep = 0;
    std::uint64_t length = 0;
};

/// Calls `visit` with each run of the selected elements that the chunk at
/// `offset` holds, in row-major order.
template <typename Visit>
void forEachRun(const std::vector<hsize_t>& offset, const ChunkLayout& layout,
    const ElementSelection& selection, Visit visit)
{
    const std::size_t rank = offset.size();
    std::vector<IndexRange> ranges(rank);
    for (std::size_t axis = 0; axis < rank; ++axis) {
        ranges[axis] = selectedWithin(selection.start[axis], selection.stride[axis],
            selection.count[axis], offset[axis], offset[axis] + layout.chunk[axis]);
        if (ranges[axis].count == 0)
            return;
    }
    // Elements of one step along each axis, in the chunk and in the selection.
    std::vector<std::uint64_t> chunkSteps(rank, 1);
    std::vector<std::uint64_t> selectionSteps(rank, 1);
    for (std::size_t axis = rank - 1; axis > 0; --axis) {
        chunkSteps[axis - 1] = chunkSteps[axis] * layout.chunk[axis];
        selectionSteps[axis - 1] = selectionSteps[axis] * selection.count[axis];
    }
    std::vector<hsize_t> at(rank, 0);
    for (;;) {
        Run run;
        for (std::size_t axis = 0; axis < rank; ++axis) {
            const hsize_t index = ranges[axis].first + at[axis];
            const hsize_t position
                = selection.start[axis] + index * selection.stride[axis] - offset[axis];
            run.chunkIndex += position * chunkSteps[axis];
            run.memoryIndex += index * selectionSteps[axis];
        }
        run.memoryIndex *= selection.memoryStride;
        run.chunkStep = selection.stride[rank - 1];
        run.memoryStep = selection.memoryStride;
        run.length = ranges[rank - 1].count;
        visit(run);
        std::size_t axis = rank - 1;
        while (axis > 0 && ++at[axis - 1] == ranges[axis - 1].count)
            at[--axis] = 0;
        if (axis == 0)
            return;
    }
}

void copyElements(const unsigned char* from, std::uint64_t fromStep, unsigned char* to,
    std::uint64_t toStep, std::uint64_t count, std::size_t size)
{
    if (fromStep == size && toStep == size) {
        std::memcpy(to, from, count * size);
        return;
    }
    for (std::uint64_t index = 0; index < count; ++index)
        std::memcpy(to + index * toStep, from + index * fromStep, size);
}

/// How stored elements become memory elements: as they are, or through
/// H5Tconvert.
struct Conversion {
    hid_t stored = H5I_INVALID_HID;
    hid_t memory = H5I_INVALID_HID;
    std::size_t memorySize = 0;
    bool needed = false;
    bool needsBackground = false;
};

/// Moves the elements of one decoded chunk into place; converted ones pass
/// through `staging` and `background`.
bool placeChunk(const std::vector<unsigned char>& chunkBytes, const std::vector<hsize_t>& offset,
    const ChunkLayout& layout, const ElementSelection& selection, const Conversion& conversion,
    unsigned char* buffer, std::vector<unsigned char>& staging,
    std::vector<unsigned char>& background)
{
    const std::size_t storedSize = layout.elementSize;
    const std::size_t memorySize = conversion.memorySize;
    if (!conversion.needed) {
        forEachRun(offset, layout, selection, [&](const Run& run) {
            copyElements(chunkBytes.data() + run.chunkIndex * storedSize,
                run.chunkStep * storedSize, buffer + run.memoryIndex * memorySize,
                run.memoryStep * memorySize, run.length, storedSize);
        });
        return true;
    }
    std::uint64_t gathered = 0;
    forEachRun(offset, layout, selection, [&](const Run& run) { gathered += run.length; });
    const std::size_t widest = std::max(storedSize, memorySize);
    staging.resize(gathered * widest);
    std::uint64_t at = 0;
    forEachRun(offset, layout, selection, [&](const Run& run) {
        copyElements(chunkBytes.data() + run.chunkIndex * storedSize, run.chunkStep * storedSize,
            staging.data() + at * storedSize, storedSize, run.length, storedSize);
        at += run.length;
    });
    if (conversion.needsBackground)
        background.assign(gathered * memorySize, 0);
    if (H5Tconvert(conversion.stored, conversion.memory, gathered, staging.data(),
            conversion.needsBackground ? background.data() : nullptr, H5P_DEFAULT)
        < 0)
        return false;
    at = 0;
    forEachRun(offset, layout, selection, [&](const Run& run) {
        copyElements(staging.data() + at * memorySize, memorySize,
            buffer + run.memoryIndex * memorySize, run.memoryStep * memorySize, run.length,
            memorySize);
        at += run.length;
    });
    return true;
}

/// Writes `fill` into every selected place of `buffer`.
void fillSelection(const ElementSelection& selection, const std::vector<unsigned char>& fill,
    unsigned char* buffer)
{
    std::uint64_t total = 1;
    for (const hsize_t count : selection.count)
        total *= count;
    const std::size_t size = fill.size();
    for (std::uint64_t index = 0; index < total; ++index)
        std::memcpy(buffer + index * selection.memoryStride * size, fill.data(), size);
}

/// The dataset's fill value in `memoryType`; zeros where none is set or
/// the data is copied as stored.
std::optional<std::vector<unsigned char>> fillValue(hid_t creation, const Conversion& conversion)
{
    std::vector<unsigned char> fill(conversion.memorySize, 0);
    H5D_fill_value_t state = H5D_FILL_VALUE_UNDEFINED;
    if (conversion.memory < 0 || H5Pfill_value_defined(creation, &state) < 0
        || state == H5D_FILL_VALUE_UNDEFINED)
        return fill;
    if (H5Pget_fill_value(creation, conversion.memory, fill.data()) < 0)
        return std::nullopt;
    return fill;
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

bool readChunks(hid_t dataset, std::size_t storedElementSize, const Conversion& conversion,
    const ElementSelection& selection, void* buffer)
{
    QuietErrors quiet;
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!creation || H5Pget_layout(creation.get()) != H5D_CHUNKED)
        return false;
    const std::optional<ChunkLayout> layout
        = readLayout(dataset, creation.get(), storedElementSize);
    if (!layout || !fitsExtents(selection, layout->extents))
        return false;
    bool coversSelection = false;
    const std::optional<std::vector<StoredChunk>> chunks
        = writtenChunks(dataset, *layout, selection, coversSelection);
    if (!chunks)
        return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (!coversSelection) {
        const std::optional<std::vector<unsigned char>> fill
            = fillValue(creation.get(), conversion);
        if (!fill)
            return false;
        fillSelection(selection, *fill, bytes);
    }
    std::vector<unsigned char> chunkBytes, scratch, staging, background;
    for (const StoredChunk& chunk : *chunks)
        if (!decodeChunk(dataset, *layout, chunk, chunkBytes, scratch)
            || !placeChunk(chunkBytes, chunk.offset, *layout, selection, conversion, bytes, staging,
                background))
            return false;
    return true;
}

} // namespace

ElementSelection wholeDataset(const std::vector<hsize_t>& extents)
{
    return { std::vector<hsize_t>(extents.size(), 0), extents,
        std::vector<hsize_t>(extents.size(), 1), 1 };
}

bool isChunked(hid_t dataset)
{
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    return creation && H5Pget_layout(creation.get()) == H5D_CHUNKED;
}

bool readChunked(hid_t dataset, hid_t memoryType, const ElementSelection& selection, void* buffer)
{
    const Handle stored(H5Dget_type(dataset), H5Tclose);
    if (!stored || !hasFixedSize(stored.get()))
        return false;
    Conversion conversion;
    conversion.stored = stored.get();
    conversion.memory = memoryType;
    conversion.memorySize = H5Tget_size(memoryType);
    const htri_t same = H5Tequal(stored.get(), memoryType);
    conversion.needed = same == 0;
    conversion.needsBackground = H5Tget_class(memoryType) == H5T_COMPOUND;
    const std::size_t storedSize = H5Tget_size(stored.get());
    if (same < 0 || storedSize == 0 || conversion.memorySize == 0)
        return false;
    return readChunks(dataset, storedSize, conversion, selection, buffer);
}

bool readWholeDataset(hid_t dataset, hid_t memoryType, void* buffer)
{
    if (!isChunked(dataset))
        return H5Dread(dataset, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
    return readChunked(dataset, memoryType, wholeDataset(extentsOf(dataset)), buffer);
}

bool readChunkedStoredForm(hid_t dataset, std::size_t storedElementSize, void* buffer)
{
    if (storedElementSize == 0)
        return false;
    Conversion conversion;
    conversion.memorySize = storedElementSize;
    return readChunks(
        dataset, storedElementSize, conversion, wholeDataset(extentsOf(dataset)), buffer);
}

} // namespace lumf::hdf5
