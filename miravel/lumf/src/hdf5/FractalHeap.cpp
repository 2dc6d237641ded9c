#include "FractalHeap.h"

#include "Lookup3Hash.h"
#include "MetadataBlock.h"
#include "StoredFile.h"
#include "Version2Tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace lumf::hdf5 {

namespace {

/// The kinds of heap ID, in bits 4 and 5 of its first byte; bits 6 and 7
/// hold its version, 0.
constexpr unsigned heapIdKindBits = 0x30;
constexpr unsigned heapIdVersionBits = 0xc0;
constexpr unsigned managedHeapObject = 0x00;
constexpr unsigned hugeHeapObject = 0x10;
constexpr unsigned tinyHeapObject = 0x20;

/// The heap's flags: whether its direct blocks end their prefix with a
/// checksum.
constexpr unsigned checksummedDirectBlocks = 0x02;

/// The longest tiny object whose length fits in the low bits of an ID's
/// first byte; longer ones take the next byte too.
constexpr std::size_t shortTinyObjectLimit = 16;

/// The largest block size HDF5 works its doubling table out from: it takes
/// the sizes as 32-bit numbers.
constexpr std::uint64_t largestHeapBlock = std::uint64_t(1) << 31;

/// The base 2 logarithm of `value`, a power of two.
unsigned log2OfPower(std::uint64_t value)
{
    return unsigned(std::countr_zero(value));
}

/// True when `value` is a power of two (1 among them, 0 not).
bool isPowerOfTwo(std::uint64_t value)
{
    return std::has_single_bit(value);
}

/// Reads the fields of a heap header in turn.
class HeapFields {
public:
    explicit HeapFields(const unsigned char* bytes)
        : m_at(bytes)
    {
    }

    /// The unsigned little-endian number of the next `width` bytes.
    std::uint64_t next(std::size_t width)
    {
        const std::uint64_t value = littleEndian(m_at, width);
        m_at += width;
        return value;
    }

private:
    const unsigned char* m_at;
};

/// What a heap's header says of it, and what HDF5 works out from that: its
/// doubling table of blocks, each row of `width` blocks, the first two rows
/// of blocks of `startBlock` bytes, each further row of blocks twice as
/// large, direct blocks up to `maxDirect` bytes and indirect blocks (each a
/// doubling table of its own) above.
struct HeapLayout {
    std::size_t idLength = 0;
    unsigned flags = 0;
    std::uint64_t maxManagedObject = 0;
    std::uint64_t hugeObjectTree = 0;
    /// The heap's space in its direct blocks: HDF5 refuses an object past it.
    std::uint64_t managedSpace = 0;
    std::uint64_t width = 0;
    std::uint64_t startBlock = 0;
    std::uint64_t maxDirect = 0;
    unsigned maxHeapBits = 0;
    std::uint64_t root = 0;
    unsigned rootRows = 0;
    /// The bytes of a managed object's offset and length in its ID, and of
    /// a block's offset in its prefix.
    std::size_t offsetBytes = 0;
    std::size_t lengthBytes = 0;
    unsigned firstRowBits = 0;
    unsigned maxDirectRows = 0;
    unsigned maxRootRows = 0;

    /// The size of each block of `row`.
    std::uint64_t rowBlockSize(unsigned row) const
    {
        return row == 0 ? startBlock : startBlock << (row - 1);
    }
    /// Where the blocks of `row` start past the start of their table.
    std::uint64_t rowOffset(unsigned row) const
    {
        return row == 0 ? 0 : (startBlock * width) << (row - 1);
    }
};

/// A block as it was read, and where it lies in the heap's space.
struct HeapBlock {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    std::vector<unsigned char> bytes;
};

} // namespace

/// Reads one heap for FractalHeap: its header first, its blocks as the
/// objects asked for lie in them.
class FractalHeapReader {
public:
    FractalHeapReader(const StoredFile& file, std::uint64_t header)
        : m_file(file)
        , m_header(header)
    {
        m_headerFault = readHeader();
    }

    /// FractalHeap::object.
    std::optional<std::vector<unsigned char>> object(
        const unsigned char* id, std::size_t idSize, std::string& fault)
    {
        fault = m_headerFault;
        if (fault.empty() && idSize != m_layout.idLength)
            fault = "a fractal heap of IDs of another length";
        if (fault.empty() && (id[0] & heapIdVersionBits) != 0)
            fault = "a fractal heap ID of unknown version";
        if (!fault.empty())
            return std::nullopt;
        std::optional<std::vector<unsigned char>> found;
        switch (id[0] & heapIdKindBits) {
        case managedHeapObject:
            found = managedObject(id, fault);
            break;
        case hugeHeapObject:
            found = hugeObject(id, fault);
            break;
        case tinyHeapObject:
            found = tinyObject(id, fault);
            break;
        default:
            fault = "a fractal heap ID of unknown kind";
        }
        if (found && found->empty()) {
            fault = "a fractal heap object of length 0";
            found.reset();
        }
        return found;
    }

private:
    /// Why the header cannot be read; empty when it can.
    std::string readHeader()
    {
        const std::size_t addressSize = m_file.addressSize;
        const std::size_t lengthSize = m_file.lengthSize;
        if (addressSize == 0 || addressSize > 8 || lengthSize == 0 || lengthSize > 8)
            return "a fractal heap of a file of address or length sizes that are not read";
        // A heap whose blocks are filtered says so by the length of its
        // filters, which adds fields to the header.
        unsigned char filterLength[2] {};
        if (!m_file.liesBelowEnd(m_header, 9) || !m_file.read(m_header + 7, 2, filterLength))
            return "a damaged fractal heap header";
        if (littleEndian(filterLength, 2) != 0)
            return "a fractal heap whose blocks are filtered, which is not read";
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(
            m_file, m_header, 26 + 12 * lengthSize + 3 * addressSize, "FRHP");
        if (!bytes)
            return "a damaged fractal heap header";
        HeapLayout& heap = m_layout;
        HeapFields fields(bytes->data() + 5);
        heap.idLength = fields.next(2);
        fields.next(2);
        heap.flags = unsigned(fields.next(1));
        heap.maxManagedObject = fields.next(4);
        fields.next(lengthSize);
        heap.hugeObjectTree = fields.next(addressSize);
        // Free space, its manager, the managed space, its allocation, the
        // next block's place, then the counts and sizes of objects.
        // Free space and its manager.
        fields.next(lengthSize);
        fields.next(addressSize);
        heap.managedSpace = fields.next(lengthSize);
        // The managed space allocated, the next block's place, the count
        // of managed objects and the size of the huge ones.
        for (int skipped = 0; skipped < 4; ++skipped)
            fields.next(lengthSize);
        const std::uint64_t hugeObjects = fields.next(lengthSize);
        // The size and count of tiny objects.
        fields.next(lengthSize);
        fields.next(lengthSize);
        heap.width = fields.next(2);
        heap.startBlock = fields.next(lengthSize);
        heap.maxDirect = fields.next(lengthSize);
        heap.maxHeapBits = unsigned(fields.next(2));
        fields.next(2);
        heap.root = fields.next(addressSize);
        heap.rootRows = unsigned(fields.next(2));
        // HDF5 deletes a tree of no huge objects when it closes the heap,
        // which it cannot do in a file open for reading.
        if (hugeObjects == 0 && !m_file.isUndefinedAddress(heap.hugeObjectTree))
            return "a fractal heap with a tree of huge objects it does not count";
        return describeTable();
    }

    /// Works out the doubling table from the header's fields; why it
    /// cannot be, or empty.
    std::string describeTable()
    {
        HeapLayout& heap = m_layout;
        if (heap.idLength < 2 || !isPowerOfTwo(heap.width) || !isPowerOfTwo(heap.startBlock)
            || !isPowerOfTwo(heap.maxDirect) || heap.maxDirect < heap.startBlock
            || heap.maxDirect > largestHeapBlock)
            return "a fractal heap of impossible block sizes";
        heap.firstRowBits = log2OfPower(heap.startBlock) + log2OfPower(heap.width);
        if (heap.maxHeapBits > 64 || heap.maxHeapBits < heap.firstRowBits
            || heap.maxHeapBits < log2OfPower(heap.maxDirect))
            return "a fractal heap of impossible size";
        heap.maxDirectRows = log2OfPower(heap.maxDirect) - log2OfPower(heap.startBlock) + 2;
        heap.maxRootRows = heap.maxHeapBits - heap.firstRowBits + 1;
        if (heap.rootRows > heap.maxRootRows)
            return "a fractal heap of more rows than it may have";
        heap.offsetBytes = (heap.maxHeapBits + 7) / 8;
        heap.lengthBytes = std::min<std::size_t>(
            (log2OfPower(heap.maxDirect) + 7) / 8, bytesForNumbersUpTo(heap.maxManagedObject));
        return {};
    }

    /// The bytes of the prefix of a block: signature, version, the heap's
    /// header address, the block's offset in the heap.
    std::size_t blockPrefixSize() const { return 5 + m_file.addressSize + m_layout.offsetBytes; }

    /// True when `bytes` of a block start with `signature`, version 0, the
    /// heap's header and the block's offset `start`.
    bool isBlockOf(
        const std::vector<unsigned char>& bytes, const char* signature, std::uint64_t start) const
    {
        return bytes.size() >= blockPrefixSize() && std::memcmp(bytes.data(), signature, 4) == 0
            && bytes[4] == 0 && littleEndian(bytes.data() + 5, m_file.addressSize) == m_header
            && littleEndian(bytes.data() + 5 + m_file.addressSize, m_layout.offsetBytes) == start;
    }

    /// The block at `address`, read and checked by `read` the first time;
    /// null when it cannot be, or when it was reached before as another
    /// block.
    template <typename Read>
    const HeapBlock* block(
        std::uint64_t address, std::uint64_t start, std::uint64_t size, Read read)
    {
        auto found = m_blocks.find(address);
        if (found == m_blocks.end()) {
            std::optional<std::vector<unsigned char>> bytes = read();
            if (!bytes)
                return nullptr;
            found = m_blocks.emplace(address, HeapBlock { start, size, std::move(*bytes) }).first;
        }
        const HeapBlock& known = found->second;
        return known.start == start && known.size == size ? &known : nullptr;
    }

    /// The direct block at `address`, of `size` bytes at `start` in the
    /// heap's space.
    const HeapBlock* directBlock(std::uint64_t address, std::uint64_t start, std::uint64_t size)
    {
        return block(address, start, size, [&]() -> std::optional<std::vector<unsigned char>> {
            if (!m_file.liesBelowEnd(address, size))
                return std::nullopt;
            std::optional<std::vector<unsigned char>> bytes = m_file.readBytes(address, size);
            if (!bytes || !isBlockOf(*bytes, "FHDB", start))
                return std::nullopt;
            if (!(m_layout.flags & checksummedDirectBlocks))
                return bytes;
            // The checksum, after the prefix, is of the whole block with
            // the checksum taken as 0.
            const std::size_t at = blockPrefixSize();
            if (size < at + metadataChecksumSize)
                return std::nullopt;
            std::vector<unsigned char> summed = *bytes;
            std::fill_n(summed.begin() + std::ptrdiff_t(at), metadataChecksumSize, 0);
            if (lookup3Hash(summed.data(), summed.size())
                != littleEndian(bytes->data() + at, metadataChecksumSize))
                return std::nullopt;
            return bytes;
        });
    }

    /// The indirect block at `address`, of `rows` rows at `start`.
    const HeapBlock* indirectBlock(std::uint64_t address, std::uint64_t start, unsigned rows)
    {
        const std::uint64_t entries = std::uint64_t(rows) * m_layout.width;
        const std::uint64_t size
            = blockPrefixSize() + entries * m_file.addressSize + metadataChecksumSize;
        return block(address, start, size, [&]() -> std::optional<std::vector<unsigned char>> {
            std::optional<std::vector<unsigned char>> bytes
                = checkedMetadataBlock(m_file, address, size, "FHIB");
            if (!bytes || !isBlockOf(*bytes, "FHIB", start))
                return std::nullopt;
            return bytes;
        });
    }

    /// An object in a direct block, at the offset and of the length its
    /// ID gives.
    std::optional<std::vector<unsigned char>> managedObject(
        const unsigned char* id, std::string& fault)
    {
        const HeapLayout& heap = m_layout;
        if (1 + heap.offsetBytes + heap.lengthBytes > heap.idLength) {
            fault = "a fractal heap whose IDs cannot hold an object's place";
            return std::nullopt;
        }
        const std::uint64_t offset = littleEndian(id + 1, heap.offsetBytes);
        const std::uint64_t length = littleEndian(id + 1 + heap.offsetBytes, heap.lengthBytes);
        if (offset > heap.managedSpace) {
            fault = "a fractal heap object past the heap's space";
            return std::nullopt;
        }
        if (length > heap.maxManagedObject || length > heap.maxDirect) {
            fault = "a fractal heap object longer than the heap keeps in its blocks";
            return std::nullopt;
        }
        const HeapBlock* direct = directBlockHolding(offset, fault);
        if (!direct)
            return std::nullopt;
        const std::uint64_t within = offset - direct->start;
        if (within < blockPrefixSize() || within > direct->size || length > direct->size - within) {
            fault = "a fractal heap object outside its block";
            return std::nullopt;
        }
        const auto first = direct->bytes.begin() + std::ptrdiff_t(within);
        return std::vector<unsigned char>(first, first + std::ptrdiff_t(length));
    }

    /// The direct block that holds the heap's space at `offset`, found as
    /// HDF5 finds it: row and column in the root's doubling table, then in
    /// that of each indirect block on the way, each of fewer rows than the
    /// one above it.
    const HeapBlock* directBlockHolding(std::uint64_t offset, std::string& fault)
    {
        const HeapLayout& heap = m_layout;
        const std::string damaged = "a damaged fractal heap block";
        if (m_file.isUndefinedAddress(heap.root)) {
            fault = "a fractal heap object in an empty heap";
            return nullptr;
        }
        if (heap.rootRows == 0) {
            const HeapBlock* root = directBlock(heap.root, 0, heap.startBlock);
            if (!root)
                fault = damaged;
            return root;
        }
        std::uint64_t address = heap.root;
        std::uint64_t start = 0;
        unsigned rows = heap.rootRows;
        for (;;) {
            const std::uint64_t within = offset - start;
            // Past the first row, each row starts at a power of two.
            const unsigned row = within < heap.startBlock * heap.width
                ? 0
                : unsigned(std::bit_width(within)) - heap.firstRowBits;
            if (row >= rows) {
                fault = "a fractal heap object past its blocks";
                return nullptr;
            }
            const std::uint64_t column = (within - heap.rowOffset(row)) / heap.rowBlockSize(row);
            const HeapBlock* indirect = indirectBlock(address, start, rows);
            if (!indirect) {
                fault = damaged;
                return nullptr;
            }
            const std::uint64_t child = littleEndian(indirect->bytes.data() + blockPrefixSize()
                    + (row * heap.width + column) * m_file.addressSize,
                m_file.addressSize);
            if (m_file.isUndefinedAddress(child)) {
                fault = "a fractal heap object in a block never written";
                return nullptr;
            }
            start += heap.rowOffset(row) + column * heap.rowBlockSize(row);
            if (row < heap.maxDirectRows) {
                const HeapBlock* direct = directBlock(child, start, heap.rowBlockSize(row));
                if (!direct)
                    fault = damaged;
                return direct;
            }
            // A table at least one row large spans the row's block.
            const unsigned spanBits = log2OfPower(heap.rowBlockSize(row));
            if (spanBits < heap.firstRowBits) {
                fault = "a fractal heap of impossible block sizes";
                return nullptr;
            }
            address = child;
            rows = spanBits - heap.firstRowBits + 1;
        }
    }

    /// An object that lies in its ID, after its length.
    std::optional<std::vector<unsigned char>> tinyObject(
        const unsigned char* id, std::string& fault)
    {
        const bool extended = m_layout.idLength - 1 > shortTinyObjectLimit + 1;
        const std::size_t lengthBytes = extended ? 2 : 1;
        const std::uint64_t length
            = (extended ? (std::uint64_t(id[0] & 0x0f) << 8 | id[1]) : (id[0] & 0x0f)) + 1;
        if (length > m_layout.idLength - lengthBytes || (extended && (id[0] & 0x0f) != 0)) {
            fault = "a tiny fractal heap object longer than its ID";
            return std::nullopt;
        }
        return std::vector<unsigned char>(id + lengthBytes, id + lengthBytes + length);
    }

    /// An object that lies on its own in the file, where its ID says or
    /// where the heap's tree of huge objects says for its ID.
    std::optional<std::vector<unsigned char>> hugeObject(
        const unsigned char* id, std::string& fault)
    {
        const std::size_t addressSize = m_file.addressSize;
        const std::size_t lengthSize = m_file.lengthSize;
        std::uint64_t address = 0;
        std::uint64_t length = 0;
        if (addressSize + lengthSize <= m_layout.idLength - 1) {
            // Small enough to lie in the ID itself.
            address = littleEndian(id + 1, addressSize);
            length = littleEndian(id + 1 + addressSize, lengthSize);
        } else {
            if (!m_hugeObjects && !readHugeObjects(fault))
                return std::nullopt;
            const std::size_t idBytes = std::min<std::size_t>(m_layout.idLength - 1, 8);
            const auto found = m_hugeObjects->find(littleEndian(id + 1, idBytes));
            if (found == m_hugeObjects->end()) {
                fault = "a huge fractal heap object its heap does not hold";
                return std::nullopt;
            }
            std::tie(address, length) = found->second;
        }
        std::optional<std::vector<unsigned char>> bytes;
        if (m_file.liesBelowEnd(address, length))
            bytes = m_file.readBytes(address, length);
        if (!bytes)
            fault = "a huge fractal heap object outside the file";
        return bytes;
    }

    /// Reads the heap's tree of huge objects into m_hugeObjects.
    bool readHugeObjects(std::string& fault)
    {
        const std::size_t addressSize = m_file.addressSize;
        const std::size_t lengthSize = m_file.lengthSize;
        m_hugeObjects.emplace();
        if (m_file.isUndefinedAddress(m_layout.hugeObjectTree))
            return true;
        std::string treeFault;
        const bool read = forEachVersion2TreeRecord(
            m_file, m_layout.hugeObjectTree, version2TreeRecord::hugeObject,
            addressSize + 2 * lengthSize,
            [&](const unsigned char* record) {
                m_hugeObjects->emplace(littleEndian(record + addressSize + lengthSize, lengthSize),
                    std::pair(littleEndian(record, addressSize),
                        littleEndian(record + addressSize, lengthSize)));
                return true;
            },
            treeFault);
        if (!read)
            fault = "a fractal heap's huge objects in " + treeFault;
        return read;
    }

    const StoredFile& m_file;
    std::uint64_t m_header;
    HeapLayout m_layout;
    std::string m_headerFault;
    std::map<std::uint64_t, HeapBlock> m_blocks;
    /// The address and length of each huge object by its ID, once read.
    std::optional<std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>>> m_hugeObjects;
};

FractalHeap::FractalHeap(const StoredFile& file, std::uint64_t header)
    : m_reader(std::make_unique<FractalHeapReader>(file, header))
{
}

FractalHeap::~FractalHeap() = default;

std::optional<std::vector<unsigned char>> FractalHeap::object(
    const unsigned char* id, std::size_t idSize, std::string& fault)
{
    return m_reader->object(id, idSize, fault);
}

std::optional<std::vector<unsigned char>> fractalHeapObject(const StoredFile& file,
    std::uint64_t header, const unsigned char* id, std::size_t idSize, std::string& fault)
{
    return FractalHeap(file, header).object(id, idSize, fault);
}

} // namespace lumf::hdf5
