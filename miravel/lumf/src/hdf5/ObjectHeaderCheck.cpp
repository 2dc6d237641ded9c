#include "ObjectHeaderCheck.h"

#include "Hdf5Support.h"
#include "Lookup3Hash.h"
#include "StoredFile.h"

#include <cstring>
#include <optional>
#include <set>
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
std::optional<std::vector<unsigned char>> readBytes(
    const StoredFile& file, std::uint64_t address, std::uint64_t count)
{
    // Checked before anything is allocated for it.
    if (count > file.size || !file.liesBelowEnd(address, count))
        return std::nullopt;
    std::vector<unsigned char> bytes(count);
    if (!file.read(address, count, bytes.data()))
        return std::nullopt;
    return bytes;
}

/// True when the last four bytes of `bytes` are the checksum of the others.
bool checksumMatches(const std::vector<unsigned char>& bytes)
{
    const std::size_t covered = bytes.size() - checksumSize;
    return lookup3Hash(bytes.data(), covered) == littleEndian(bytes.data() + covered, checksumSize);
}

/// Adds the continuation chunks that the messages of one chunk, `size`
/// bytes at `messages`, name to `chunks`; false when a message runs past
/// the chunk. What is too small for a message header is the chunk's gap.
bool collectContinuations(const StoredFile& file, const unsigned char* messages, std::size_t size,
    const MessageLayout& layout, std::vector<ChunkPlace>& chunks)
{
    for (std::size_t at = 0; size - at >= layout.messageHeaderSize;) {
        const unsigned char* message = messages + at;
        const std::uint64_t dataSize = littleEndian(message + layout.typeWidth, 2);
        if (dataSize > size - at - layout.messageHeaderSize)
            return false;
        if (littleEndian(message, layout.typeWidth) == continuationType) {
            if (dataSize < file.addressSize + file.lengthSize)
                return false;
            const unsigned char* data = message + layout.messageHeaderSize;
            chunks.push_back({ littleEndian(data, file.addressSize),
                littleEndian(data + file.addressSize, file.lengthSize) });
        }
        at += layout.messageHeaderSize + static_cast<std::size_t>(dataSize);
    }
    return true;
}

/// True when every continuation chunk in `chunks`, and every one their
/// messages name in turn, is stored below the end of addresses, with its
/// signature and checksum in the newer format. The chunks of one header
/// never overlap, so together they fit in the file.
bool continuationsAreSound(
    const StoredFile& file, std::vector<ChunkPlace> chunks, const MessageLayout& layout)
{
    const std::size_t framing = layout.checksummed ? signatureSize + checksumSize : 0;
    std::set<std::uint64_t> seen;
    std::uint64_t total = 0;
    while (!chunks.empty()) {
        const ChunkPlace chunk = chunks.back();
        chunks.pop_back();
        if (!seen.insert(chunk.address).second || chunk.length < framing
            || chunk.length > file.size - total)
            return false;
        total += chunk.length;
        const auto bytes = readBytes(file, chunk.address, chunk.length);
        if (!bytes
            || (layout.checksummed
                && (std::memcmp(bytes->data(), "OCHK", signatureSize) != 0
                    || !checksumMatches(*bytes)))
            || !collectContinuations(file, bytes->data() + (framing ? signatureSize : 0),
                bytes->size() - framing, layout, chunks))
            return false;
    }
    return true;
}

/// A header of the first format, which has no checksum: its prefix (the
/// version, a reserved byte, the message count, the reference count and the
/// size of the first chunk's messages, padded to 16 bytes) and its chunks
/// must lie below the end of addresses, and its messages within them.
bool firstFormatHeaderIsSound(const StoredFile& file, std::uint64_t address)
{
    constexpr std::size_t prefixSize = 16;
    constexpr MessageLayout layout { 2, 8, false };
    unsigned char prefix[prefixSize] {};
    if (!file.read(address, prefixSize, prefix))
        return false;
    const std::uint64_t chunkSize = littleEndian(prefix + 8, 4);
    const auto bytes = readBytes(file, address, prefixSize + chunkSize);
    std::vector<ChunkPlace> chunks;
    return bytes
        && collectContinuations(
            file, bytes->data() + prefixSize, static_cast<std::size_t>(chunkSize), layout, chunks)
        && continuationsAreSound(file, std::move(chunks), layout);
}

bool headerIsSound(const StoredFile& file, std::uint64_t address)
{
    unsigned char start[6] {};
    if (!file.read(address, sizeof start, start))
        return false;
    if (std::memcmp(start, "OHDR", signatureSize) != 0)
        return start[0] == 1 && firstFormatHeaderIsSound(file, address);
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
    const auto bytes = readBytes(file, address, prefixSize + chunkSize + checksumSize);
    const MessageLayout layout { 1, std::size_t(flags & tracksAttributeOrder ? 6 : 4), true };
    std::vector<ChunkPlace> chunks;
    return bytes && checksumMatches(*bytes)
        && collectContinuations(
            file, bytes->data() + prefixSize, static_cast<std::size_t>(chunkSize), layout, chunks)
        && continuationsAreSound(file, std::move(chunks), layout);
}

/// headerIsSound, looked at once per file and address.
bool rememberedVerdict(const StoredFile& file, std::uint64_t address)
{
    thread_local AddressMemo<bool> verdicts;
    return verdicts.find(file, address, [&] { return headerIsSound(file, address); });
}

/// The address of the root group's header, as the superblock stores it:
/// after the fixed fields and three addresses in versions 2 and 3, in the
/// root's symbol table entry after four addresses and the entry's name
/// offset in versions 0 and 1.
std::optional<std::uint64_t> rootAddress(const StoredFile& file)
{
    constexpr std::size_t versionAt = 8;
    unsigned char version = 0;
    if (!file.read(versionAt, 1, &version))
        return std::nullopt;
    const std::size_t addressSize = file.addressSize;
    const std::uint64_t at = version >= 2 ? 12 + 3 * addressSize
        : version == 1                    ? 28 + 5 * addressSize
                                          : 24 + 5 * addressSize;
    unsigned char stored[8] {};
    if (!file.read(at, addressSize, stored))
        return std::nullopt;
    return littleEndian(stored, addressSize);
}

/// The file of `location` when its headers are to be checked; null when
/// they are taken as they are. `readable` turns false when the file
/// cannot be read at all.
const StoredFile* fileToCheck(hid_t location, bool& readable)
{
    const StoredFile* file = storedFileOf(location);
    readable = file != nullptr;
    // Wider addresses than HDF5 itself can take are left to HDF5.
    return file && file->readOnly && file->addressSize <= 8 ? file : nullptr;
}

} // namespace

bool objectHeaderIsSound(hid_t location, haddr_t address)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* file = fileToCheck(location, readable);
    return file ? rememberedVerdict(*file, address) : readable;
}

herr_t soundObjectInfo(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess)
{
    if (!objectHeaderIsSound(group, address))
        return -1;
    return H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, linkAccess);
}

bool rootHeaderIsSound(hid_t file)
{
    QuietErrors quiet;
    bool readable = false;
    const StoredFile* stored = fileToCheck(file, readable);
    if (!stored)
        return readable;
    const std::optional<std::uint64_t> root = rootAddress(*stored);
    return root && rememberedVerdict(*stored, *root);
}

} // namespace lumf::hdf5
