#include "ChunkTree.h"

#include "ObjectHeaderMessages.h"

#include <cstddef>
#include <cstring>

namespace lumf::hdf5 {

namespace {

constexpr unsigned layoutType = 0x08;
constexpr unsigned chunkedClass = 2;
/// The data of the first message of `type` in the object header at
/// `address`; nothing when it holds none or is damaged.
std::optional<std::vector<unsigned char>> findMessage(
    const StoredFile& file, std::uint64_t address, unsigned type)
{
    std::optional<std::vector<unsigned char>> found;
    const bool sound = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        if (message.type != type)
            return true;
        found.emplace(message.data, message.data + message.size);
        return false;
    });
    return sound ? found : std::nullopt;
}

/// -1, 0 or 1 as the chunk offset `a` comes before, is, or comes after `b`,
/// the first axis first.
int compareChunkOffsets(const std::uint64_t* a, const std::uint64_t* b, std::size_t rank)
{
    for (std::size_t axis = 0; axis < rank; ++axis)
        if (a[axis] != b[axis])
            return a[axis] < b[axis] ? -1 : 1;
    return 0;
}

/// The bytes of one tree node's fixed part: signature, type, level, entries
/// used and its two siblings.
std::size_t nodePrefixSize(const StoredFile& file)
{
    return 8 + 2 * file.addressSize;
}

/// One node on the way down: the children of an inner node not yet visited,
/// and the keys that bound their records.
struct PendingNode {
    std::vector<std::uint64_t> children;
    /// The left key of each child, `rank` offsets each: the least offset
    /// its records may hold; the next child's is the bound they stay below.
    std::vector<std::uint64_t> keys;
    /// The bound of the last child's records; empty for none.
    std::vector<std::uint64_t> upper;
    std::size_t next = 0;
    unsigned level = 0;
};

/// The offsets a node's records must lie in: from `lower` on and below
/// `upper`, each empty where no key bounds them.
struct KeyRange {
    std::vector<std::uint64_t> lower;
    std::vector<std::uint64_t> upper;
};

class TreeWalk {
public:
    TreeWalk(const StoredFile& file, std::size_t rank,
        const std::function<bool(const TreeChunk&)>& visit, std::string& refusal)
        : m_file(file)
        , m_rank(rank)
        , m_keySize(8 + 8 * (rank + 1))
        , m_visit(visit)
        , m_refusal(refusal)
        , m_offset(rank)
    {
    }

    bool run(std::uint64_t root)
    {
        std::vector<PendingNode> path;
        if (!visitNode(root, -1, KeyRange {}, path))
            return false;
        while (!path.empty()) {
            PendingNode& node = path.back();
            if (node.next == node.children.size()) {
                path.pop_back();
                continue;
            }
            const std::size_t index = node.next++;
            const std::uint64_t child = node.children[index];
            const int level = int(node.level) - 1;
            const auto key = node.keys.begin() + std::ptrdiff_t(index * m_rank);
            KeyRange range { std::vector<std::uint64_t>(key, key + std::ptrdiff_t(m_rank)),
                index + 1 < node.children.size() ? std::vector<std::uint64_t>(
                    key + std::ptrdiff_t(m_rank), key + std::ptrdiff_t(2 * m_rank))
                                                 : node.upper };
            if (!visitNode(child, level, range, path))
                return false;
        }
        return true;
    }

private:
    /// True when `offset` comes after the last one taken (if any) and lies
    /// in `range`; it becomes the last one taken. False with the refusal
    /// set otherwise.
    bool takeInOrder(
        const std::uint64_t* offset, const KeyRange& range, std::vector<std::uint64_t>& last)
    {
        const auto bound = [](const std::vector<std::uint64_t>& key) {
            return key.empty() ? nullptr : key.data();
        };
        const std::uint64_t* passed
            = passedBound(offset, bound(last), bound(range.lower), bound(range.upper), m_rank);
        if (passed) {
            m_refusal = chunkOutOfOrder(offset, passed, m_rank);
            return false;
        }
        last.assign(offset, offset + m_rank);
        return true;
    }

    /// Reads the node at `address`, whose level must be `level` unless that
    /// is negative and whose keys must lie in `range`; a leaf's chunks are
    /// visited, an inner node's children are pushed onto `path`.
    bool visitNode(
        std::uint64_t address, int level, const KeyRange& range, std::vector<PendingNode>& path)
    {
        const std::size_t prefixSize = nodePrefixSize(m_file);
        unsigned char prefix[8 + 2 * 8] {};
        if (m_file.addressSize > 8 || !m_file.read(address, prefixSize, prefix)
            || std::memcmp(prefix, "TREE", 4) != 0 || prefix[4] != 1)
            return false;
        const unsigned nodeLevel = prefix[5];
        const std::uint64_t entries = littleEndian(prefix + 6, 2);
        const std::size_t entrySize = m_keySize + m_file.addressSize;
        // Each record of a sound tree has bytes of its own in the file; a
        // tree whose nodes share children would show more.
        if ((level >= 0 && nodeLevel != unsigned(level)) || nodeLevel >= maxTreeDepth
            || entries > maxIndexedChunks - m_entries
            || (m_entries + entries) * entrySize > m_file.size)
            return false;
        m_entries += entries;
        const std::optional<std::vector<unsigned char>> bytes
            = m_file.readBytes(address + prefixSize, entries * entrySize);
        if (!bytes)
            return false;
        if (nodeLevel > 0) {
            PendingNode node { std::vector<std::uint64_t>(entries),
                std::vector<std::uint64_t>(entries * m_rank), range.upper, 0, nodeLevel };
            std::vector<std::uint64_t> last;
            for (std::size_t index = 0; index < entries; ++index) {
                const unsigned char* entry = bytes->data() + index * entrySize;
                std::uint64_t* key = node.keys.data() + index * m_rank;
                for (std::size_t axis = 0; axis < m_rank; ++axis)
                    key[axis] = littleEndian(entry + 8 + 8 * axis, 8);
                if (!takeInOrder(key, range, last))
                    return false;
                node.children[index] = littleEndian(entry + m_keySize, m_file.addressSize);
            }
            path.push_back(std::move(node));
            return true;
        }
        for (std::size_t index = 0; index < entries; ++index) {
            const unsigned char* key = bytes->data() + index * entrySize;
            for (std::size_t axis = 0; axis < m_rank; ++axis)
                m_offset[axis] = littleEndian(key + 8 + 8 * axis, 8);
            // The last offset is that along the element's bytes, always 0.
            if (littleEndian(key + 8 + 8 * m_rank, 8) != 0)
                return false;
            // Leaves follow each other in the order of their records.
            if (!takeInOrder(m_offset.data(), range, m_lastRecord))
                return false;
            const TreeChunk chunk { m_offset.data(),
                littleEndian(key + m_keySize, m_file.addressSize),
                std::uint32_t(littleEndian(key, 4)), std::uint32_t(littleEndian(key + 4, 4)) };
            if (!m_visit(chunk))
                return false;
        }
        return true;
    }

    const StoredFile& m_file;
    std::size_t m_rank;
    std::size_t m_keySize;
    const std::function<bool(const TreeChunk&)>& m_visit;
    std::string& m_refusal;
    std::vector<std::uint64_t> m_offset;
    std::vector<std::uint64_t> m_lastRecord;
    std::uint64_t m_entries = 0;
};

/// The index a version 4 layout message describes: flags, dimensionality
/// (the rank and one for the element's bytes), the bytes of each chunk
/// extent, the extents, the index type, its parameters, its address.
std::optional<ChunkIndexPlace> newerIndexOf(
    const StoredFile& file, const std::vector<unsigned char>& layout, std::size_t rank)
{
    if (layout.size() < 5 || layout[3] != rank + 1 || layout[4] == 0 || layout[4] > 8)
        return std::nullopt;
    const unsigned flags = layout[2];
    std::size_t at = 5 + (rank + 1) * layout[4];
    if (layout.size() <= at)
        return std::nullopt;
    const unsigned type = layout[at++];
    // Bytes of each type's parameters.
    std::size_t parameters = 0;
    ChunkIndexPlace::Kind kind = ChunkIndexPlace::Kind::singleChunk;
    switch (type) {
    case 1:
        // A filtered single chunk's stored size and filter mask.
        parameters = flags & 0x02 ? file.lengthSize + 4 : 0;
        break;
    case 2:
        kind = ChunkIndexPlace::Kind::implicit;
        break;
    case 3:
        kind = ChunkIndexPlace::Kind::fixedArray;
        parameters = 1;
        break;
    case 4:
        kind = ChunkIndexPlace::Kind::extensibleArray;
        parameters = 5;
        break;
    case 5:
        kind = ChunkIndexPlace::Kind::version2Tree;
        parameters = 6;
        break;
    default:
        return std::nullopt;
    }
    at += parameters;
    if (layout.size() < at + file.addressSize)
        return std::nullopt;
    return ChunkIndexPlace { kind, littleEndian(layout.data() + at, file.addressSize) };
}

} // namespace

std::optional<ChunkIndexPlace> chunkIndexOf(
    const StoredFile& file, std::uint64_t headerAddress, std::size_t rank)
{
    if (file.addressSize == 0 || file.addressSize > 8)
        return std::nullopt;
    const std::optional<std::vector<unsigned char>> layout
        = findMessage(file, headerAddress, layoutType);
    if (!layout || layout->size() < 2 || (*layout)[1] != chunkedClass)
        return std::nullopt;
    const unsigned version = (*layout)[0];
    if (version == 4)
        return newerIndexOf(file, *layout, rank);
    // Version 3: class, dimensionality (the rank and one for the element's
    // bytes), the tree's address.
    if (version != 3 || layout->size() < 3 + file.addressSize || (*layout)[2] != rank + 1)
        return std::nullopt;
    return ChunkIndexPlace { ChunkIndexPlace::Kind::version1Tree,
        littleEndian(layout->data() + 3, file.addressSize) };
}

bool storesUnchunked(const StoredFile& file, std::uint64_t headerAddress)
{
    const std::optional<std::vector<unsigned char>> layout
        = findMessage(file, headerAddress, layoutType);
    return layout && layout->size() >= 2 && ((*layout)[0] == 3 || (*layout)[0] == 4)
        && (*layout)[1] < chunkedClass;
}

bool forEachTreeChunk(const StoredFile& file, std::uint64_t root, std::size_t rank,
    const std::function<bool(const TreeChunk&)>& visit, std::string& refusal)
{
    return TreeWalk(file, rank, visit, refusal).run(root);
}

const std::uint64_t* passedBound(const std::uint64_t* offset, const std::uint64_t* after,
    const std::uint64_t* from, const std::uint64_t* before, std::size_t rank)
{
    if (after && compareChunkOffsets(offset, after, rank) <= 0)
        return after;
    if (from && compareChunkOffsets(offset, from, rank) < 0)
        return from;
    if (before && compareChunkOffsets(offset, before, rank) >= 0)
        return before;
    return nullptr;
}

std::string chunkOutOfOrder(
    const std::uint64_t* offset, const std::uint64_t* bound, std::size_t rank)
{
    std::string place;
    for (std::size_t axis = 0; axis < rank; ++axis)
        place += (axis == 0 ? "" : ", ") + std::to_string(offset[axis]);
    return "Dataset's chunk index lists the chunk at (" + place + ")"
        + (compareChunkOffsets(offset, bound, rank) == 0 ? " twice" : " out of order");
}

} // namespace lumf::hdf5
