#include "NewerChunkIndex.h"

#include "Lookup3Hash.h"
#include "MetadataBlock.h"
#include "Version2Tree.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace lumf::hdf5 {

namespace {

constexpr std::uint64_t unboundedCount = std::numeric_limits<std::uint64_t>::max();

unsigned floorLog2Of(std::uint64_t value)
{
    unsigned bits = 0;
    while (value >>= 1)
        ++bits;
    return bits;
}

/// The bytes HDF5 gives a filtered chunk's stored size: enough for one
/// more byte than its unfiltered size needs.
std::size_t storedSizeBytes(std::uint64_t chunkBytes)
{
    return std::min<std::size_t>(8, 1 + (floorLog2Of(chunkBytes) + 8) / 8);
}

/// The records of one walk, bounded by maxIndexedChunks and by the file's
/// bytes: each record of a sound index has bytes of its own.
class RecordBudget {
public:
    RecordBudget(const StoredFile& file, std::uint64_t recordSize)
        : m_limit(std::min(maxIndexedChunks, file.size / std::max<std::uint64_t>(recordSize, 1)))
    {
    }

    bool take(std::uint64_t records)
    {
        if (records > m_limit - m_taken)
            return false;
        m_taken += records;
        return true;
    }

private:
    std::uint64_t m_limit;
    std::uint64_t m_taken = 0;
};

/// Reads one chunk record (address, then for filtered chunks the stored
/// size and filter mask) and passes it on with the chunk's offset.
class RecordReader {
public:
    RecordReader(const StoredFile& file, const ChunkGrid& grid,
        const std::function<bool(const TreeChunk&)>& visit)
        : m_file(file)
        , m_grid(grid)
        , m_visit(visit)
        , m_sizeBytes(storedSizeBytes(grid.chunkBytes))
        , m_offset(grid.chunk.size())
    {
    }

    std::size_t recordSize() const
    {
        return m_file.addressSize + (m_grid.filtered ? m_sizeBytes + 4 : 0);
    }

    /// Sets the offset from the chunk's place counted in chunks along each
    /// axis; false when it overflows.
    bool placeScaled(std::size_t axis, std::uint64_t scaled)
    {
        if (m_grid.chunk[axis] != 0 && scaled > unboundedCount / m_grid.chunk[axis])
            return false;
        m_offset[axis] = scaled * m_grid.chunk[axis];
        return true;
    }

    /// The offset set by placeScaled.
    const std::uint64_t* offset() const { return m_offset.data(); }

    /// Visits the record at `bytes` at the offset set before, unless its
    /// chunk was never written.
    bool visitRecord(const unsigned char* bytes)
    {
        const std::uint64_t address = littleEndian(bytes, m_file.addressSize);
        if (m_file.isUndefinedAddress(address))
            return true;
        std::uint64_t size = m_grid.chunkBytes;
        std::uint32_t mask = 0;
        if (m_grid.filtered) {
            size = littleEndian(bytes + m_file.addressSize, m_sizeBytes);
            mask = std::uint32_t(littleEndian(bytes + m_file.addressSize + m_sizeBytes, 4));
        }
        if (size > 0xFFFFFFFFu)
            return false;
        return m_visit({ m_offset.data(), address, std::uint32_t(size), mask });
    }

private:
    const StoredFile& m_file;
    const ChunkGrid& m_grid;
    const std::function<bool(const TreeChunk&)>& m_visit;
    std::size_t m_sizeBytes;
    std::vector<std::uint64_t> m_offset;
};

/// The elements of a fixed or extensible array: one chunk record each, at
/// the chunk counted in row-major order over the chunks the dataset may
/// hold, with an extensible array's unlimited axis taken first.
class ArrayElements {
public:
    ArrayElements(const StoredFile& file, const ChunkGrid& grid,
        const std::function<bool(const TreeChunk&)>& visit)
        : m_file(file)
        , m_records(file, grid, visit)
        , m_budget(file, m_records.recordSize())
    {
    }

    std::size_t elementSize() const { return m_records.recordSize(); }

    /// The chunks each axis holds past the next one; false when the grid
    /// does not fit in 64 bits.
    bool describe(const ChunkGrid& grid)
    {
        const std::size_t rank = grid.chunk.size();
        if (grid.unlimitedAxis >= rank || grid.maxChunks.size() != rank)
            return false;
        m_axes.push_back(grid.unlimitedAxis);
        for (std::size_t axis = 0; axis < rank; ++axis)
            if (axis != grid.unlimitedAxis)
                m_axes.push_back(axis);
        m_down.assign(rank, 1);
        for (std::size_t at = rank - 1; at > 0; --at) {
            const std::uint64_t chunks = grid.maxChunks[m_axes[at]];
            if (chunks == 0 || m_down[at] > unboundedCount / chunks)
                return false;
            m_down[at - 1] = m_down[at] * chunks;
        }
        return true;
    }

    /// Visits `count` elements at `bytes`, the first element `first`.
    bool visit(const unsigned char* bytes, std::uint64_t count, std::uint64_t first)
    {
        if (!m_budget.take(count))
            return false;
        for (std::uint64_t index = 0; index < count; ++index) {
            std::uint64_t rest = first + index;
            for (std::size_t at = 0; at < m_axes.size(); ++at) {
                if (!m_records.placeScaled(m_axes[at], rest / m_down[at]))
                    return false;
                rest %= m_down[at];
            }
            if (!m_records.visitRecord(bytes + index * elementSize()))
                return false;
        }
        return true;
    }

    /// Visits the page of `count` elements at `address`, the first element
    /// `first`, once its checksum holds.
    bool visitPage(std::uint64_t address, std::uint64_t count, std::uint64_t first)
    {
        if (m_file.size < metadataChecksumSize
            || count > (m_file.size - metadataChecksumSize) / elementSize())
            return false;
        const std::uint64_t size = count * elementSize() + metadataChecksumSize;
        const std::optional<std::vector<unsigned char>> bytes = m_file.readBytes(address, size);
        if (!bytes)
            return false;
        return endsWithItsChecksum(bytes->data(), bytes->size())
            && visit(bytes->data(), count, first);
    }

    /// Visits the pages stored one after another from `address`, each of
    /// `pageElements` elements but the last, which `count` may cut short:
    /// those whose marks in `marks` are set, the marks counted from
    /// `firstMark`, the highest bit of a byte first. The first element is
    /// `first`.
    bool visitMarkedPages(std::uint64_t address, const unsigned char* marks,
        std::uint64_t firstMark, std::uint64_t pageElements, std::uint64_t count,
        std::uint64_t first)
    {
        const std::uint64_t pageSize = pageElements * elementSize() + metadataChecksumSize;
        const std::uint64_t pages = (count + pageElements - 1) / pageElements;
        for (std::uint64_t page = 0; page < pages; ++page) {
            const std::uint64_t mark = firstMark + page;
            const std::uint64_t done = page * pageElements;
            if ((marks[mark / 8] & (0x80u >> (mark % 8))) != 0
                && !visitPage(
                    address + page * pageSize, std::min(pageElements, count - done), first + done))
                return false;
        }
        return true;
    }

private:
    const StoredFile& m_file;
    RecordReader m_records;
    RecordBudget m_budget;
    std::vector<std::size_t> m_axes;
    std::vector<std::uint64_t> m_down;
};

/// A fixed array: a header, and one data block of every chunk's record,
/// in pages when there are many.
class FixedArrayWalk {
public:
    FixedArrayWalk(const StoredFile& file, const ChunkGrid& grid,
        const std::function<bool(const TreeChunk&)>& visit)
        : m_file(file)
        , m_grid(grid)
        , m_elements(file, grid, visit)
    {
    }

    bool run(std::uint64_t header)
    {
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(m_file, header,
            metadataBlockPrefixSize + 2 + m_file.lengthSize + m_file.addressSize
                + metadataChecksumSize,
            "FAHD");
        if (!bytes || !m_elements.describe(m_grid))
            return false;
        const unsigned char* fields = bytes->data() + metadataBlockPrefixSize;
        const unsigned pageBits = fields[1];
        const std::uint64_t count = littleEndian(fields + 2, m_file.lengthSize);
        const std::uint64_t dataBlock
            = littleEndian(fields + 2 + m_file.lengthSize, m_file.addressSize);
        if (fields[0] != m_elements.elementSize() || pageBits == 0 || pageBits > 32
            || count > m_file.size / m_elements.elementSize())
            return false;
        return m_file.isUndefinedAddress(dataBlock)
            || walkDataBlock(dataBlock, header, count, std::uint64_t(1) << pageBits);
    }

private:
    bool walkDataBlock(std::uint64_t address, std::uint64_t header, std::uint64_t count,
        std::uint64_t pageElements)
    {
        const std::size_t elementSize = m_elements.elementSize();
        const std::uint64_t pages = count > pageElements ? (count - 1) / pageElements + 1 : 0;
        const std::uint64_t maskAt = metadataBlockPrefixSize + m_file.addressSize;
        const std::uint64_t prefix = maskAt + (pages + 7) / 8;
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(m_file,
            address, prefix + (pages ? 0 : count * elementSize) + metadataChecksumSize, "FADB");
        if (!bytes
            || littleEndian(bytes->data() + metadataBlockPrefixSize, m_file.addressSize) != header)
            return false;
        if (pages == 0)
            return m_elements.visit(bytes->data() + prefix, count, 0);
        // Only pages marked written are stored; the last may be short.
        return m_elements.visitMarkedPages(address + prefix + metadataChecksumSize,
            bytes->data() + maskAt, 0, pageElements, count, 0);
    }

    const StoredFile& m_file;
    const ChunkGrid& m_grid;
    ArrayElements m_elements;
};

class ExtensibleArrayWalk {
public:
    ExtensibleArrayWalk(const StoredFile& file, const ChunkGrid& grid,
        const std::function<bool(const TreeChunk&)>& visit)
        : m_file(file)
        , m_grid(grid)
        , m_elements(file, grid, visit)
    {
    }

    bool run(std::uint64_t header)
    {
        m_header = header;
        const std::size_t lengthSize = m_file.lengthSize;
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(m_file, header,
            metadataBlockPrefixSize + 6 + 6 * lengthSize + m_file.addressSize
                + metadataChecksumSize,
            "EAHD");
        if (!bytes || !m_elements.describe(m_grid))
            return false;
        const unsigned char* fields = bytes->data() + metadataBlockPrefixSize;
        m_elementSize = m_elements.elementSize();
        const unsigned maxBits = fields[1];
        m_indexElements = fields[2];
        m_minElements = fields[3];
        const unsigned minPointers = fields[4];
        const unsigned pageBits = fields[5];
        // HDF5 counts an array's elements in 32 bits; beyond 56 the sizes
        // of its blocks would no longer fit in 64.
        if (fields[0] != m_elementSize || maxBits == 0 || maxBits > 56 || m_minElements == 0
            || (m_minElements & (m_minElements - 1)) != 0 || floorLog2Of(m_minElements) > maxBits
            || minPointers == 0 || (minPointers & (minPointers - 1)) != 0 || pageBits > 32)
            return false;
        m_pageElements = std::uint64_t(1) << pageBits;
        m_offsetSize = (maxBits + 7) / 8;
        m_superBlocks = 1 + maxBits - floorLog2Of(m_minElements);
        m_indexSuperBlocks = 2 * floorLog2Of(minPointers);
        if (m_indexSuperBlocks > m_superBlocks)
            return false;
        const std::uint64_t indexBlock
            = littleEndian(fields + 6 + 6 * lengthSize, m_file.addressSize);
        return m_file.isUndefinedAddress(indexBlock) || walkIndexBlock(indexBlock);
    }

private:
    /// The elements of each data block of super block `index`, their count,
    /// and the element they start at past the index block's own.
    std::uint64_t dataBlockElements(unsigned index) const
    {
        return (std::uint64_t(1) << ((index + 1) / 2)) * m_minElements;
    }
    std::uint64_t dataBlockCount(unsigned index) const { return std::uint64_t(1) << (index / 2); }
    std::uint64_t superBlockStart(unsigned index) const
    {
        std::uint64_t start = 0;
        for (unsigned before = 0; before < index; ++before)
            start += dataBlockCount(before) * dataBlockElements(before);
        return start;
    }

    /// True when the block at `bytes` names the array's header as its
    /// owner, as every block below the header does after its signature.
    bool ownedBy(const unsigned char* bytes) const
    {
        return littleEndian(bytes + metadataBlockPrefixSize, m_file.addressSize) == m_header;
    }

    bool walkIndexBlock(std::uint64_t address)
    {
        const std::uint64_t dataBlocks = 2 * (std::uint64_t(1) << m_indexSuperBlocks / 2) - 2;
        const std::uint64_t superBlocks = m_superBlocks - m_indexSuperBlocks;
        const std::uint64_t fixed = metadataBlockPrefixSize + m_file.addressSize
            + m_indexElements * m_elementSize + metadataChecksumSize;
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(
            m_file, address, fixed + (dataBlocks + superBlocks) * m_file.addressSize, "EAIB");
        if (!bytes || !ownedBy(bytes->data()))
            return false;
        const unsigned char* at = bytes->data() + metadataBlockPrefixSize + m_file.addressSize;
        if (!m_elements.visit(at, m_indexElements, 0))
            return false;
        at += m_indexElements * m_elementSize;
        for (unsigned superBlock = 0; superBlock < m_indexSuperBlocks; ++superBlock)
            for (std::uint64_t block = 0; block < dataBlockCount(superBlock); ++block) {
                const std::uint64_t dataBlock = littleEndian(at, m_file.addressSize);
                at += m_file.addressSize;
                // Paged data blocks hang off super blocks only.
                if (!m_file.isUndefinedAddress(dataBlock)
                    && (dataBlockElements(superBlock) > m_pageElements
                        || !walkDataBlock(dataBlock, superBlock, block, nullptr)))
                    return false;
            }
        for (unsigned superBlock = m_indexSuperBlocks; superBlock < m_superBlocks; ++superBlock) {
            const std::uint64_t place = littleEndian(at, m_file.addressSize);
            at += m_file.addressSize;
            if (!m_file.isUndefinedAddress(place) && !walkSuperBlock(place, superBlock))
                return false;
        }
        return true;
    }

    bool walkSuperBlock(std::uint64_t address, unsigned index)
    {
        const std::uint64_t count = dataBlockCount(index);
        const std::uint64_t pages = dataBlockElements(index) > m_pageElements
            ? dataBlockElements(index) / m_pageElements
            : 0;
        const std::uint64_t pageMaskSize = (pages + 7) / 8;
        // Each data block's address and page mask must lie in the file.
        if (count > m_file.size / (m_file.addressSize + pageMaskSize))
            return false;
        const std::optional<std::vector<unsigned char>> bytes
            = checkedMetadataBlock(m_file, address,
                metadataBlockPrefixSize + m_file.addressSize + m_offsetSize
                    + count * (pageMaskSize + m_file.addressSize) + metadataChecksumSize,
                "EASB");
        if (!bytes || !ownedBy(bytes->data())
            || littleEndian(
                   bytes->data() + metadataBlockPrefixSize + m_file.addressSize, m_offsetSize)
                != superBlockStart(index))
            return false;
        const unsigned char* masks
            = bytes->data() + metadataBlockPrefixSize + m_file.addressSize + m_offsetSize;
        const unsigned char* addresses = masks + count * pageMaskSize;
        for (std::uint64_t block = 0; block < count; ++block) {
            const std::uint64_t dataBlock
                = littleEndian(addresses + block * m_file.addressSize, m_file.addressSize);
            if (!m_file.isUndefinedAddress(dataBlock)
                && !walkDataBlock(dataBlock, index, block, pages ? masks : nullptr))
                return false;
        }
        return true;
    }

    /// Data block `block` of super block `superBlock`; its pages, those
    /// the super block's `pageMasks` mark as written, when it has any.
    bool walkDataBlock(std::uint64_t address, unsigned superBlock, std::uint64_t block,
        const unsigned char* pageMasks)
    {
        const std::uint64_t elements = dataBlockElements(superBlock);
        const std::uint64_t offset = superBlockStart(superBlock) + block * elements;
        const std::uint64_t first = m_indexElements + offset;
        const std::uint64_t prefix = metadataBlockPrefixSize + m_file.addressSize + m_offsetSize;
        if (elements > m_file.size / m_elementSize)
            return false;
        const std::uint64_t stored = pageMasks ? 0 : elements * m_elementSize;
        const std::optional<std::vector<unsigned char>> bytes
            = checkedMetadataBlock(m_file, address, prefix + stored + metadataChecksumSize, "EADB");
        // HDF5 records the offset of the index block's data blocks counted
        // otherwise (by their number among all the index block's).
        if (!bytes || !ownedBy(bytes->data())
            || (superBlock >= m_indexSuperBlocks
                && littleEndian(
                       bytes->data() + metadataBlockPrefixSize + m_file.addressSize, m_offsetSize)
                    != offset))
            return false;
        if (!pageMasks)
            return m_elements.visit(bytes->data() + prefix, elements, first);
        // The marks of all the super block's pages follow each other.
        return m_elements.visitMarkedPages(address + prefix + metadataChecksumSize, pageMasks,
            block * (elements / m_pageElements), m_pageElements, elements, first);
    }

    const StoredFile& m_file;
    const ChunkGrid& m_grid;
    ArrayElements m_elements;
    std::uint64_t m_header = 0;
    std::size_t m_elementSize = 0;
    std::uint64_t m_indexElements = 0;
    std::uint64_t m_minElements = 0;
    std::uint64_t m_pageElements = 0;
    std::size_t m_offsetSize = 0;
    unsigned m_superBlocks = 0;
    unsigned m_indexSuperBlocks = 0;
};

/// Address and length sizes a walk can decode.
bool hasReadableSizes(const StoredFile& file)
{
    return file.addressSize > 0 && file.addressSize <= 8 && file.lengthSize > 0
        && file.lengthSize <= 8;
}

} // namespace

bool forEachFixedArrayChunk(const StoredFile& file, std::uint64_t header, const ChunkGrid& grid,
    const std::function<bool(const TreeChunk&)>& visit)
{
    return hasReadableSizes(file) && FixedArrayWalk(file, grid, visit).run(header);
}

bool forEachExtensibleArrayChunk(const StoredFile& file, std::uint64_t header,
    const ChunkGrid& grid, const std::function<bool(const TreeChunk&)>& visit)
{
    return hasReadableSizes(file) && ExtensibleArrayWalk(file, grid, visit).run(header);
}

bool forEachVersion2TreeChunk(const StoredFile& file, std::uint64_t header, const ChunkGrid& grid,
    const std::function<bool(const TreeChunk&)>& visit, std::string& refusal)
{
    if (!hasReadableSizes(file))
        return false;
    RecordReader records(file, grid, visit);
    const std::size_t rank = grid.chunk.size();
    // A record is the chunk's own, then its place in chunks along each axis.
    const std::size_t scaledAt = records.recordSize();
    const std::size_t recordSize = scaledAt + 8 * rank;
    RecordBudget budget(file, recordSize);
    // In the tree's order each chunk lies past the one before it.
    std::vector<std::uint64_t> previous;
    std::string damage;
    return forEachVersion2TreeRecord(
        file, header, grid.filtered ? version2TreeRecord::filteredChunk : version2TreeRecord::chunk,
        recordSize,
        [&](const unsigned char* record) {
            if (!budget.take(1))
                return false;
            for (std::size_t axis = 0; axis < rank; ++axis)
                if (!records.placeScaled(axis, littleEndian(record + scaledAt + 8 * axis, 8)))
                    return false;
            const std::uint64_t* offset = records.offset();
            const std::uint64_t* passed = passedBound(
                offset, previous.empty() ? nullptr : previous.data(), nullptr, nullptr, rank);
            if (passed) {
                refusal = chunkOutOfOrder(offset, passed, rank);
                return false;
            }
            previous.assign(offset, offset + rank);
            return records.visitRecord(record);
        },
        damage);
}

} // namespace lumf::hdf5
