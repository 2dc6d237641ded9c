#include "ChunkTree.h"

#include <cstring>

namespace lumf::hdf5 {

namespace {

constexpr unsigned layoutType = 0x08;
constexpr unsigned continuationType = 0x10;
constexpr unsigned chunkedClass = 2;
/// A header's messages lie within this many blocks; HDF5 writes a few.
constexpr std::size_t maxHeaderBlocks = 64;

/// One block of a header's messages.
struct MessageBlock {
    std::uint64_t address = 0;
    std::uint64_t length = 0;
};

/// How the messages of one header are laid out.
struct HeaderForm {
    /// The first format: 2-byte types, messages of 8-byte headers, blocks
    /// of nothing but messages. The newer one: 1-byte types, continuation
    /// blocks with a signature before and a checksum after the messages.
    bool firstFormat = true;
    std::size_t messageHeaderSize = 8;
};

std::optional<std::vector<unsigned char>> readSpan(
    const StoredFile& file, std::uint64_t address, std::uint64_t count)
{
    // Checked before anything is allocated for it.
    if (count > file.size)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    if (!file.read(address, count, bytes.data()))
        return std::nullopt;
    return bytes;
}

/// The data of the first message of `type` in one block's messages;
/// nothing when it holds none, after adding the blocks its continuation
/// messages name to `blocks`. `damaged` turns true when a message runs
/// past the block.
std::optional<std::vector<unsigned char>> findInBlock(const StoredFile& file,
    const std::vector<unsigned char>& messages, const HeaderForm& form, unsigned type,
    std::vector<MessageBlock>& blocks, bool& damaged)
{
    const std::size_t headerSize = form.messageHeaderSize;
    for (std::size_t at = 0; messages.size() - at >= headerSize;) {
        const unsigned char* message = messages.data() + at;
        const unsigned messageType
            = form.firstFormat ? unsigned(littleEndian(message, 2)) : message[0];
        const std::uint64_t size = littleEndian(message + (form.firstFormat ? 2 : 1), 2);
        if (size > messages.size() - at - headerSize) {
            damaged = true;
            return std::nullopt;
        }
        const unsigned char* data = message + headerSize;
        if (messageType == type)
            return std::vector<unsigned char>(data, data + size);
        if (messageType == continuationType) {
            if (size < file.addressSize + file.lengthSize) {
                damaged = true;
                return std::nullopt;
            }
            blocks.push_back({ littleEndian(data, file.addressSize),
                littleEndian(data + file.addressSize, file.lengthSize) });
        }
        at += headerSize + static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

/// The data of the first message of `type` in the object header at
/// `address`, following its continuation blocks.
std::optional<std::vector<unsigned char>> findMessage(
    const StoredFile& file, std::uint64_t address, unsigned type)
{
    unsigned char start[16] {};
    if (!file.read(address, sizeof start, start))
        return std::nullopt;
    HeaderForm form;
    MessageBlock first;
    if (std::memcmp(start, "OHDR", 4) == 0) {
        if (start[4] != 2)
            return std::nullopt;
        const unsigned flags = start[5];
        const std::size_t sizeWidth = std::size_t(1) << (flags & 0x03);
        const std::size_t prefixSize
            = 6 + (flags & 0x20 ? 16 : 0) + (flags & 0x10 ? 4 : 0) + sizeWidth;
        unsigned char prefix[6 + 16 + 4 + 8] {};
        if (!file.read(address, prefixSize, prefix))
            return std::nullopt;
        form = { false, std::size_t(flags & 0x04 ? 6 : 4) };
        first = { address + prefixSize, littleEndian(prefix + prefixSize - sizeWidth, sizeWidth) };
    } else if (start[0] == 1) {
        // Version 1: the prefix is padded to 16 bytes.
        first = { address + 16, littleEndian(start + 8, 4) };
    } else {
        return std::nullopt;
    }
    std::vector<MessageBlock> blocks { first };
    for (std::size_t visited = 0; !blocks.empty() && visited < maxHeaderBlocks; ++visited) {
        MessageBlock block = blocks.back();
        blocks.pop_back();
        if (visited > 0 && !form.firstFormat) {
            // "OCHK", the messages, a checksum.
            if (block.length < 8)
                return std::nullopt;
            block = { block.address + 4, block.length - 8 };
        }
        const std::optional<std::vector<unsigned char>> messages
            = readSpan(file, block.address, block.length);
        if (!messages)
            return std::nullopt;
        bool damaged = false;
        std::optional<std::vector<unsigned char>> found
            = findInBlock(file, *messages, form, type, blocks, damaged);
        if (found || damaged)
            return found;
    }
    return std::nullopt;
}

/// The bytes of one tree node's fixed part: signature, type, level, entries
/// used and its two siblings.
std::size_t nodePrefixSize(const StoredFile& file)
{
    return 8 + 2 * file.addressSize;
}

/// One node on the way down: the children of an inner node not yet visited.
struct PendingNode {
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
    unsigned level = 0;
};

class TreeWalk {
public:
    TreeWalk(const StoredFile& file, std::size_t rank,
        const std::function<bool(const TreeChunk&)>& visit)
        : m_file(file)
        , m_rank(rank)
        , m_keySize(8 + 8 * (rank + 1))
        , m_visit(visit)
        , m_offset(rank)
    {
    }

    bool run(std::uint64_t root)
    {
        std::vector<PendingNode> path;
        int rootLevel = -1;
        if (!visitNode(root, rootLevel, path))
            return false;
        while (!path.empty()) {
            PendingNode& node = path.back();
            if (node.next == node.children.size()) {
                path.pop_back();
                continue;
            }
            const std::uint64_t child = node.children[node.next++];
            int level = int(node.level) - 1;
            if (!visitNode(child, level, path))
                return false;
        }
        return true;
    }

private:
    /// Reads the node at `address`, whose level must be `level` unless that
    /// is negative; a leaf's chunks are visited, an inner node's children
    /// are pushed onto `path`.
    bool visitNode(std::uint64_t address, int level, std::vector<PendingNode>& path)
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
            = readSpan(m_file, address + prefixSize, entries * entrySize);
        if (!bytes)
            return false;
        if (nodeLevel > 0) {
            PendingNode node { std::vector<std::uint64_t>(entries), 0, nodeLevel };
            for (std::size_t index = 0; index < entries; ++index)
                node.children[index] = littleEndian(
                    bytes->data() + index * entrySize + m_keySize, m_file.addressSize);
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
    std::vector<std::uint64_t> m_offset;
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

bool forEachTreeChunk(const StoredFile& file, std::uint64_t root, std::size_t rank,
    const std::function<bool(const TreeChunk&)>& visit)
{
    return TreeWalk(file, rank, visit).run(root);
}

} // namespace lumf::hdf5
