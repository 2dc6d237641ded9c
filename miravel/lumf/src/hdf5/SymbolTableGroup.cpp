#include "SymbolTableGroup.h"

#include "ObjectHeaderMessages.h"
#include "StoredFile.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace lumf::hdf5 {

namespace {

/// How many entries the nodes of a file's symbol tables hold: up to twice
/// these K values, leaves (symbol nodes) and B-tree nodes each; HDF5 reads
/// every node at the size they give.
struct GroupNodeRanks {
    std::uint64_t leafK = 0;
    std::uint64_t internalK = 0;
};

/// What HDF5 takes when a superblock of version 2 or 3 has no B-tree K
/// values message in its extension.
constexpr GroupNodeRanks defaultGroupNodeRanks { 4, 16 };

constexpr unsigned btreeKValuesMessageType = 0x13;

/// The group K values of the B-tree K values message `message` (version 0:
/// the chunk index's internal K, then the group's internal and leaf K);
/// nothing when it is of another version or too short.
std::optional<GroupNodeRanks> ranksOfKValuesMessage(const HeaderMessage& message)
{
    if (message.size < 7 || message.data[0] != 0)
        return std::nullopt;
    return GroupNodeRanks { littleEndian(message.data + 5, 2), littleEndian(message.data + 3, 2) };
}

/// The group K values that the superblock extension at `extension` gives:
/// those of its B-tree K values message, HDF5's defaults without one.
/// Nothing when the extension or its message cannot be read.
std::optional<GroupNodeRanks> extensionRanks(const StoredFile& file, std::uint64_t extension)
{
    std::optional<GroupNodeRanks> ranks = defaultGroupNodeRanks;
    const bool readable = visitHeaderMessages(file, extension, [&](const HeaderMessage& message) {
        if (message.type != btreeKValuesMessageType)
            return true;
        ranks = ranksOfKValuesMessage(message);
        return false;
    });
    return readable ? ranks : std::nullopt;
}

/// The group K values HDF5 reads `file`'s symbol tables with. Superblocks
/// of versions 0 and 1 store them after their fixed fields (the leaf K at
/// byte 16, the internal K at 18); those of versions 2 and 3 in their
/// extension, whose address follows the base address, when they are not
/// the defaults. Nothing when the superblock or its extension cannot be
/// read, or a K is 0.
std::optional<GroupNodeRanks> groupNodeRanks(const StoredFile& file)
{
    unsigned char fields[20] {};
    if (!file.read(0, sizeof fields, fields) || fields[8] > 3)
        return std::nullopt;
    std::optional<GroupNodeRanks> ranks = defaultGroupNodeRanks;
    if (fields[8] < 2) {
        ranks = GroupNodeRanks { littleEndian(fields + 16, 2), littleEndian(fields + 18, 2) };
    } else {
        unsigned char stored[8] {};
        if (!file.read(12 + file.addressSize, file.addressSize, stored))
            return std::nullopt;
        const std::uint64_t extension = littleEndian(stored, file.addressSize);
        if (!file.isUndefinedAddress(extension))
            ranks = extensionRanks(file, extension);
    }
    if (!ranks || ranks->leafK == 0 || ranks->internalK == 0)
        return std::nullopt;
    return ranks;
}

/// The local heap of a symbol table: the data segment that holds the
/// names of its links.
struct LocalHeap {
    std::vector<unsigned char> data;

    /// True when a NUL-terminated text starts at `offset` and ends within
    /// the data segment; `nonEmpty` asks for one character at least.
    bool holdsText(std::uint64_t offset, bool nonEmpty) const
    {
        if (offset >= data.size() || (nonEmpty && data[offset] == 0))
            return false;
        return std::memchr(data.data() + offset, 0, data.size() - offset) != nullptr;
    }
};

/// HDF5's end of a local heap's free list.
constexpr std::uint64_t noFreeBlock = 1;

/// Why HDF5 cannot load the free list of `heap`, which starts at
/// `firstFree`: each block holds the offset of the next one and its own
/// size, two lengths of `lengthSize`, and lies in the data segment. HDF5
/// follows the offsets as they come, so one that leads back would never
/// end.
std::string freeListFault(const LocalHeap& heap, std::uint64_t firstFree, std::size_t lengthSize)
{
    std::set<std::uint64_t> seen;
    for (std::uint64_t block = firstFree; block != noFreeBlock;) {
        if (block > heap.data.size() || heap.data.size() - block < 2 * lengthSize)
            return "a free block outside its local heap";
        if (!seen.insert(block).second)
            return "a local heap whose free list leads back";
        const unsigned char* stored = heap.data.data() + block;
        const std::uint64_t size = littleEndian(stored + lengthSize, lengthSize);
        if (size > heap.data.size() - block)
            return "a free block outside its local heap";
        block = littleEndian(stored, lengthSize);
    }
    return {};
}

/// The local heap at `address`, once its prefix ("HEAP", version 0, three
/// reserved bytes, the data segment's size, the offset of its first free
/// block and its address) and its data segment lie below the end of
/// addresses and its free list loads; nothing with the reason in `fault`
/// otherwise.
std::optional<LocalHeap> loadLocalHeap(
    const StoredFile& file, std::uint64_t address, std::string& fault)
{
    const std::size_t prefixSize = 8 + 2 * file.lengthSize + file.addressSize;
    unsigned char prefix[32] {};
    if (!file.liesBelowEnd(address, prefixSize) || !file.read(address, prefixSize, prefix)
        || std::memcmp(prefix, "HEAP", 4) != 0 || prefix[4] != 0) {
        fault = "a damaged local heap";
        return std::nullopt;
    }
    const std::uint64_t dataSize = littleEndian(prefix + 8, file.lengthSize);
    const std::uint64_t firstFree = littleEndian(prefix + 8 + file.lengthSize, file.lengthSize);
    const std::uint64_t dataAddress
        = littleEndian(prefix + 8 + 2 * file.lengthSize, file.addressSize);
    std::optional<std::vector<unsigned char>> data;
    if (file.liesBelowEnd(dataAddress, dataSize))
        data = file.readBytes(dataAddress, dataSize);
    if (!data) {
        fault = "a local heap whose data lies outside the file";
        return std::nullopt;
    }
    LocalHeap heap { std::move(*data) };
    fault = freeListFault(heap, firstFree, file.lengthSize);
    if (!fault.empty())
        return std::nullopt;
    return heap;
}

/// The reading of one symbol table: its B-tree, whose keys name heap
/// texts, and the symbol nodes at its leaves, whose entries are the links.
class SymbolTableWalk {
public:
    SymbolTableWalk(const StoredFile& file, const LocalHeap& heap, const GroupNodeRanks& ranks)
        : m_file(file)
        , m_heap(heap)
        , m_ranks(ranks)
    {
    }

    /// Why HDF5 cannot walk the B-tree node at `address`, expected at
    /// `level` (none for the root), and every node below it.
    std::string treeFault(std::uint64_t address, std::optional<unsigned> level)
    {
        // Signature, type, level, entries used and two sibling addresses;
        // then keys and children in turn, a key more than children.
        const std::size_t addressSize = m_file.addressSize;
        const std::size_t lengthSize = m_file.lengthSize;
        const std::uint64_t childrenAt = 8 + 2 * addressSize;
        const std::uint64_t maxChildren = 2 * m_ranks.internalK;
        const std::uint64_t nodeSize
            = childrenAt + maxChildren * addressSize + (maxChildren + 1) * lengthSize;
        if (!m_visited.insert(address).second)
            return "a symbol table node reached twice";
        std::optional<std::vector<unsigned char>> node;
        if (m_file.liesBelowEnd(address, nodeSize))
            node = m_file.readBytes(address, nodeSize);
        if (!node || std::memcmp(node->data(), "TREE", 4) != 0)
            return "a damaged symbol table B-tree node";
        const unsigned char* bytes = node->data();
        if (bytes[4] != 0)
            return "a symbol table B-tree node of type " + std::to_string(bytes[4]);
        // Each level below the root is one less, so the walk ends however
        // the children are linked.
        const unsigned nodeLevel = bytes[5];
        if (level && nodeLevel != *level)
            return "a symbol table B-tree node at the wrong level";
        const std::uint64_t children = littleEndian(bytes + 6, 2);
        if (children > maxChildren)
            return "a symbol table B-tree node of " + std::to_string(children) + " entries";
        const std::size_t entrySize = addressSize + lengthSize;
        for (std::uint64_t i = 0; i <= children; ++i) {
            const unsigned char* key = bytes + childrenAt + i * entrySize;
            // Lookups compare names with the texts the keys give.
            if (!m_heap.holdsText(littleEndian(key, lengthSize), false))
                return "a symbol table key outside its local heap";
            if (i == children)
                break;
            const std::uint64_t child = littleEndian(key + lengthSize, addressSize);
            const std::string fault
                = nodeLevel > 0 ? treeFault(child, nodeLevel - 1) : symbolNodeFault(child);
            if (!fault.empty())
                return fault;
        }
        return {};
    }

private:
    /// Why HDF5 cannot decode the symbol node at `address`: "SNOD", version
    /// 1, a reserved byte and the number of its entries, which are read at
    /// the size twice the leaf K gives.
    std::string symbolNodeFault(std::uint64_t address)
    {
        const std::size_t entrySize = m_file.lengthSize + m_file.addressSize + 24;
        const std::uint64_t nodeSize = 8 + 2 * m_ranks.leafK * entrySize;
        if (!m_visited.insert(address).second)
            return "a symbol table node reached twice";
        std::optional<std::vector<unsigned char>> node;
        if (m_file.liesBelowEnd(address, nodeSize))
            node = m_file.readBytes(address, nodeSize);
        if (!node || std::memcmp(node->data(), "SNOD", 4) != 0 || (*node)[4] != 1)
            return "a damaged symbol node";
        const std::uint64_t entries = littleEndian(node->data() + 6, 2);
        if (entries > 2 * m_ranks.leafK)
            return "a symbol node of " + std::to_string(entries) + " entries";
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::string fault = entryFault(node->data() + 8 + i * entrySize);
            if (!fault.empty())
                return fault;
        }
        return {};
    }

    /// Why HDF5 cannot make a link of the symbol table entry `entry`: the
    /// offset of its name, its object's header address, the type of what
    /// it caches, four reserved bytes and sixteen of scratch pad, which
    /// caches a group's B-tree and heap addresses (type 1) or the offset of
    /// a soft link's path (type 2).
    std::string entryFault(const unsigned char* entry) const
    {
        constexpr unsigned symbolTableCached = 1;
        constexpr unsigned softLinkCached = 2;
        const std::size_t addressSize = m_file.addressSize;
        if (!m_heap.holdsText(littleEndian(entry, m_file.lengthSize), true))
            return "a link name that is not a text of its local heap";
        const unsigned char* header = entry + m_file.lengthSize;
        const std::uint64_t cached = littleEndian(header + addressSize, 4);
        const unsigned char* scratch = header + addressSize + 8;
        if (cached > softLinkCached)
            return "a symbol table entry of unknown type " + std::to_string(cached);
        if (cached == softLinkCached)
            return m_heap.holdsText(littleEndian(scratch, 4), true)
                ? std::string()
                : "a soft link whose path is not a text of its local heap";
        if (!m_file.liesBelowEnd(littleEndian(header, addressSize), 0))
            return "a link to an object outside the file";
        if (cached == symbolTableCached
            && (!m_file.liesBelowEnd(littleEndian(scratch, addressSize), 0)
                || !m_file.liesBelowEnd(littleEndian(scratch + addressSize, addressSize), 0)))
            return "a cached symbol table outside the file";
        return {};
    }

    const StoredFile& m_file;
    const LocalHeap& m_heap;
    const GroupNodeRanks m_ranks;
    /// Nodes already read: one reached again would be walked again.
    std::set<std::uint64_t> m_visited;
};

} // namespace

std::string symbolTableFault(const StoredFile& file, const HeaderMessage& symbolTable)
{
    const std::size_t addressSize = file.addressSize;
    if (symbolTable.size < 2 * addressSize)
        return "a symbol table message that runs past its size";
    const std::optional<GroupNodeRanks> ranks = groupNodeRanks(file);
    if (!ranks)
        return "a superblock without the sizes of symbol table nodes";
    std::string fault;
    const std::optional<LocalHeap> heap
        = loadLocalHeap(file, littleEndian(symbolTable.data + addressSize, addressSize), fault);
    if (!heap)
        return fault;
    return SymbolTableWalk(file, *heap, *ranks)
        .treeFault(littleEndian(symbolTable.data, addressSize), std::nullopt);
}

} // namespace lumf::hdf5
