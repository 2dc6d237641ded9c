#include "Version2Tree.h"

#include "ChunkTree.h"
#include "MetadataBlock.h"
#include "StoredFile.h"

#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

/// Reads a tree for forEachVersion2TreeRecord: its header, then its nodes
/// depth first, each record in the tree's order.
class Version2TreeReader {
public:
    Version2TreeReader(const StoredFile& file, unsigned type, std::size_t recordSize,
        const std::function<bool(const unsigned char*)>& visit, std::string& fault)
        : m_file(file)
        , m_type(type)
        , m_recordSize(recordSize)
        , m_visit(visit)
        , m_fault(fault)
    {
    }

    /// Walks the tree whose header lies at `header`.
    bool run(std::uint64_t header)
    {
        // Node size, record size, depth, split and merge percentages, then
        // the root's address, its record count and the tree's.
        constexpr std::size_t rootAt = metadataBlockPrefixSize + 10;
        const std::optional<std::vector<unsigned char>> bytes = checkedMetadataBlock(m_file, header,
            rootAt + m_file.addressSize + 2 + m_file.lengthSize + metadataChecksumSize, "BTHD");
        if (!bytes)
            return refuse("a damaged B-tree header");
        const unsigned char* data = bytes->data();
        const unsigned depth = unsigned(littleEndian(data + 12, 2));
        if (data[5] != m_type || littleEndian(data + 10, 2) != m_recordSize)
            return refuse("a B-tree of unexpected records");
        m_nodeSize = littleEndian(data + 6, 4);
        if (depth >= maxTreeDepth || !describeNodes(m_nodeSize, depth))
            return refuse("a B-tree of impossible node size or depth");
        const std::uint64_t root = littleEndian(data + rootAt, m_file.addressSize);
        const std::uint64_t rootRecords = littleEndian(data + rootAt + m_file.addressSize, 2);
        m_total = littleEndian(data + rootAt + m_file.addressSize + 2, m_file.lengthSize);
        // Each record of a sound tree has bytes of its own.
        if (m_total > m_file.size / m_recordSize)
            return refuse("a B-tree of more records than the file holds");
        if (!m_file.isUndefinedAddress(root) && !walkNode(root, rootRecords, depth))
            return false;
        return m_found == m_total
            || refuse("a B-tree whose record counts do not match its records");
    }

private:
    /// Sets the reason of the refusal; false.
    bool refuse(const char* why)
    {
        m_fault = why;
        return false;
    }

    /// Most records a node of each depth holds, and the bytes of a child
    /// pointer from a node of each depth, as HDF5 works them out from the
    /// node size.
    bool describeNodes(std::uint64_t nodeSize, unsigned depth)
    {
        const std::uint64_t prefix = metadataBlockPrefixSize + metadataChecksumSize;
        if (nodeSize <= prefix + m_recordSize)
            return false;
        m_maxRecords.push_back((nodeSize - prefix) / m_recordSize);
        m_pointerSizes.push_back(0);
        m_recordCountBytes = bytesForNumbersUpTo(m_maxRecords[0]);
        std::uint64_t belowMax = m_maxRecords[0];
        std::size_t belowBytes = 0;
        for (unsigned level = 1; level <= depth; ++level) {
            const std::uint64_t pointer = m_file.addressSize + m_recordCountBytes + belowBytes;
            if (nodeSize < prefix + pointer)
                return false;
            const std::uint64_t most = (nodeSize - prefix - pointer) / (m_recordSize + pointer);
            if (most == 0)
                return false;
            m_maxRecords.push_back(most);
            m_pointerSizes.push_back(pointer);
            // Saturating: past 2^64 records the bytes no longer grow.
            constexpr std::uint64_t unbounded = ~std::uint64_t(0);
            belowMax = belowMax > (unbounded - most) / (most + 1) ? unbounded
                                                                  : (most + 1) * belowMax + most;
            belowBytes = bytesForNumbersUpTo(belowMax);
        }
        return true;
    }

    /// Visits the records of the node at `address`, of `records` records at
    /// `depth`, and those below it, in order.
    bool walkNode(std::uint64_t address, std::uint64_t records, unsigned depth)
    {
        if (records > m_maxRecords[depth])
            return refuse("a B-tree node of more records than it holds");
        if (records > m_total - m_found)
            return refuse("a B-tree whose record counts do not match its records");
        // HDF5 reads every node whole, whatever part of it is used.
        if (!m_file.liesBelowEnd(address, m_nodeSize))
            return refuse("a B-tree node past the end of the file");
        const std::uint64_t children = depth > 0 ? records + 1 : 0;
        const std::size_t pointerSize = m_pointerSizes[depth];
        const std::optional<std::vector<unsigned char>> bytes
            = checkedMetadataBlock(m_file, address,
                metadataBlockPrefixSize + records * m_recordSize + children * pointerSize
                    + metadataChecksumSize,
                depth > 0 ? "BTIN" : "BTLF");
        if (!bytes || (*bytes)[5] != m_type)
            return refuse("a damaged B-tree node");
        const unsigned char* record = bytes->data() + metadataBlockPrefixSize;
        const unsigned char* pointer = record + records * m_recordSize;
        for (std::uint64_t index = 0; index <= records; ++index) {
            if (depth > 0 && !walkChild(pointer + index * pointerSize, depth - 1))
                return false;
            if (index == records)
                break;
            ++m_found;
            if (!m_visit(record + index * m_recordSize))
                return false;
        }
        return true;
    }

    /// Walks the child whose pointer lies at `pointer`, at `depth`; one
    /// above the leaves also says how many records lie below it.
    bool walkChild(const unsigned char* pointer, unsigned depth)
    {
        const std::size_t addressSize = m_file.addressSize;
        const std::uint64_t before = m_found;
        if (!walkNode(littleEndian(pointer, addressSize),
                littleEndian(pointer + addressSize, m_recordCountBytes), depth))
            return false;
        if (depth == 0)
            return true;
        const std::size_t totalAt = addressSize + m_recordCountBytes;
        return m_found - before
            == littleEndian(pointer + totalAt, m_pointerSizes[depth + 1] - totalAt)
            || refuse("a B-tree whose record counts do not match its records");
    }

    const StoredFile& m_file;
    unsigned m_type;
    std::size_t m_recordSize;
    const std::function<bool(const unsigned char*)>& m_visit;
    std::string& m_fault;
    std::uint64_t m_nodeSize = 0;
    std::vector<std::uint64_t> m_maxRecords;
    std::vector<std::size_t> m_pointerSizes;
    std::size_t m_recordCountBytes = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_found = 0;
};

} // namespace

bool forEachVersion2TreeRecord(const StoredFile& file, std::uint64_t header, unsigned type,
    std::size_t recordSize, const std::function<bool(const unsigned char*)>& visit,
    std::string& fault)
{
    if (file.addressSize == 0 || file.addressSize > 8 || file.lengthSize == 0 || file.lengthSize > 8
        || recordSize == 0) {
        fault = "a file of address or length sizes that are not read";
        return false;
    }
    return Version2TreeReader(file, type, recordSize, visit, fault).run(header);
}

} // namespace lumf::hdf5
