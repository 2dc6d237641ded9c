#include "ObjectHeaderMessages.h"

#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr std::size_t checksumSize = 4;
constexpr std::size_t signatureSize = 4;
constexpr unsigned continuationType = 0x10;

// The flags of a header of the newer format.
constexpr unsigned chunkSizeWidthBits = 0x03;
constexpr unsigned tracksAttributeOrder = 0x04;
constexpr unsigned storesAttributePhaseChange = 0x10;
constexpr unsigned storesTimes = 0x20;

/// How the messages of one header are laid out. Each message starts with
/// its type, then the size of its data (two bytes), and has a header of
/// `messageHeaderSize` bytes before its data.
struct MessageLayout {
    std::size_t typeWidth;
    std::size_t messageHeaderSize;
    /// The newer format: each continuation chunk starts with "OCHK" and
    /// ends with a checksum.
    bool checksummed;
};

/// Where a continuation message says the next chunk of a header lies.
struct ChunkPlace {
    std::uint64_t address = 0;
    std::uint64_t length = 0;
};

/// The `count` bytes at `address`, when they lie below the file's end of
/// addresses (HDF5 reads nothing beyond it, and fails the load of a header
/// that goes on there as it fails one whose checksum is wrong).
std::optional<std::vector<unsigned char>> readBelowEnd(
    const StoredFile& file, std::uint64_t address, std::uint64_t count)
{
    if (!file.liesBelowEnd(address, count))
        return std::nullopt;
    return file.readBytes(address, count);
}

/// The walk over the chunks of one header.
class MessageWalk {
public:
    MessageWalk(const StoredFile& file, const MessageLayout& layout,
        const std::function<bool(const HeaderMessage&)>& visit)
        : m_file(file)
        , m_layout(layout)
        , m_visit(visit)
    {
    }

    /// Visits the messages of the first chunk, which lies at `first` and
    /// holds `size` bytes of messages at `messages`, and then those of its
    /// continuation chunks.
    bool run(const ChunkPlace& first, const unsigned char* messages, std::size_t size)
    {
        m_placed.emplace(first.address, first.address + first.length);
        return visitChunk(messages, size) && (m_stopped || visitContinuations());
    }

private:
    /// Visits the messages of one chunk, noting the continuation chunks
    /// they name; false when a message runs past the chunk. What is too
    /// small for a message header is the chunk's gap.
    bool visitChunk(const unsigned char* messages, std::size_t size)
    {
        for (std::size_t at = 0; size - at >= m_layout.messageHeaderSize;) {
            const unsigned char* message = messages + at;
            const std::uint64_t dataSize = littleEndian(message + m_layout.typeWidth, 2);
            if (dataSize > size - at - m_layout.messageHeaderSize)
                return false;
            // The flags follow the type and the size in both formats.
            const HeaderMessage visited { unsigned(littleEndian(message, m_layout.typeWidth)),
                message[m_layout.typeWidth + 2], message + m_layout.messageHeaderSize,
                static_cast<std::size_t>(dataSize) };
            if (visited.type == continuationType) {
                if (dataSize < m_file.addressSize + m_file.lengthSize)
                    return false;
                m_chunks.push_back({ littleEndian(visited.data, m_file.addressSize),
                    littleEndian(visited.data + m_file.addressSize, m_file.lengthSize) });
            }
            if (!m_visit(visited)) {
                m_stopped = true;
                return true;
            }
            at += m_layout.messageHeaderSize + visited.size;
        }
        return true;
    }

    /// Notes the chunk at `chunk` as one of the header's; false when it
    /// overlaps one noted before. The chunks of one header never overlap: a
    /// continuation that leads into a chunk already read (the header's own
    /// first one included) makes the header a loop, which HDF5 fails to load
    /// (it finds its own header where it looks for a chunk).
    bool notePlace(const ChunkPlace& chunk)
    {
        const std::uint64_t end = chunk.address + chunk.length;
        const auto next = m_placed.lower_bound(chunk.address);
        if ((next != m_placed.end() && next->first < end)
            || (next != m_placed.begin() && std::prev(next)->second > chunk.address))
            return false;
        m_placed.emplace_hint(next, chunk.address, end);
        return true;
    }

    /// Visits the continuation chunks, each stored below the end of
    /// addresses, overlapping no other chunk of the header, long enough for
    /// its framing (the signature and checksum of the newer format) and one
    /// message header, with its signature and checksum in the newer format.
    /// Since the chunks never overlap, together they fit in the file.
    bool visitContinuations()
    {
        const std::size_t framing = m_layout.checksummed ? signatureSize + checksumSize : 0;
        std::uint64_t total = 0;
        // HDF5 loads the chunks in the order their continuation messages
        // are found, and takes the first message of a type in that order.
        for (std::size_t next = 0; next < m_chunks.size() && !m_stopped; ++next) {
            const ChunkPlace chunk = m_chunks[next];
            if (chunk.length < framing + m_layout.messageHeaderSize
                || chunk.length > m_file.size - total
                || !m_file.liesBelowEnd(chunk.address, chunk.length) || !notePlace(chunk))
                return false;
            total += chunk.length;
            const auto bytes = readBelowEnd(m_file, chunk.address, chunk.length);
            if (!bytes
                || (m_layout.checksummed
                    && (std::memcmp(bytes->data(), "OCHK", signatureSize) != 0
                        || !endsWithItsChecksum(bytes->data(), bytes->size())))
                || !visitChunk(
                    bytes->data() + (framing ? signatureSize : 0), bytes->size() - framing))
                return false;
        }
        return true;
    }

    const StoredFile& m_file;
    const MessageLayout m_layout;
    const std::function<bool(const HeaderMessage&)>& m_visit;
    /// The continuation chunks named so far, in the order they are named.
    std::vector<ChunkPlace> m_chunks;
    /// The chunks read so far, from their first byte to past their last.
    std::map<std::uint64_t, std::uint64_t> m_placed;
    bool m_stopped = false;
};

/// A header of the first format, which has no checksum: its prefix (the
/// version, a reserved byte, the message count, the reference count and the
/// size of the first chunk's messages, padded to 16 bytes) and its chunks
/// must lie below the end of addresses, and its messages within them.
bool visitFirstFormat(const StoredFile& file, std::uint64_t address,
    const std::function<bool(const HeaderMessage&)>& visit)
{
    constexpr std::size_t prefixSize = 16;
    unsigned char prefix[prefixSize] {};
    if (!file.read(address, prefixSize, prefix))
        return false;
    const std::uint64_t chunkSize = littleEndian(prefix + 8, 4);
    const auto bytes = readBelowEnd(file, address, prefixSize + chunkSize);
    return bytes
        && MessageWalk(file, { 2, 8, false }, visit)
               .run({ address, bytes->size() }, bytes->data() + prefixSize,
                   static_cast<std::size_t>(chunkSize));
}

} // namespace

bool visitHeaderMessages(const StoredFile& file, std::uint64_t address,
    const std::function<bool(const HeaderMessage&)>& visit)
{
    unsigned char start[6] {};
    if (!file.read(address, sizeof start, start))
        return false;
    if (std::memcmp(start, "OHDR", signatureSize) != 0)
        return start[0] == 1 && visitFirstFormat(file, address, visit);
    if (start[4] != 2)
        return false;
    const unsigned flags = start[5];
    const std::size_t sizeWidth = std::size_t(1) << (flags & chunkSizeWidthBits);
    const std::size_t prefixSize = sizeof start + (flags & storesTimes ? 16 : 0)
        + (flags & storesAttributePhaseChange ? 4 : 0) + sizeWidth;
    unsigned char prefix[6 + 16 + 4 + 8] {};
    if (!file.read(address, prefixSize, prefix))
        return false;
    const std::uint64_t chunkSize = littleEndian(prefix + prefixSize - sizeWidth, sizeWidth);
    if (chunkSize > file.size)
        return false;
    const auto bytes = readBelowEnd(file, address, prefixSize + chunkSize + checksumSize);
    const MessageLayout layout { 1, std::size_t(flags & tracksAttributeOrder ? 6 : 4), true };
    return bytes && endsWithItsChecksum(bytes->data(), bytes->size())
        && MessageWalk(file, layout, visit)
               .run({ address, bytes->size() }, bytes->data() + prefixSize,
                   static_cast<std::size_t>(chunkSize));
}

} // namespace lumf::hdf5
