#include "GlobalHeapCheck.h"

#include "Hdf5Support.h"
#include "StoredFile.h"
#include "WrittenFiles.h"

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr std::uint64_t absent = std::numeric_limits<std::uint64_t>::max();

/// A collection as walked: an object's size by its index (`absent` for a
/// gap), or nothing for a collection HDF5 cannot walk.
using Collection = std::optional<std::vector<std::uint64_t>>;

std::uint64_t alignedTo8(std::uint64_t size)
{
    return (size + 7) / 8 * 8;
}

/// Walks the collection at `address` of `file` the way HDF5 loads it.
Collection walk(const StoredFile& file, std::uint64_t address)
{
    const std::size_t lengthSize = file.lengthSize;
    const std::uint64_t headerSize = alignedTo8(8 + lengthSize);
    const std::uint64_t objectHeaderSize = 8 + lengthSize;
    unsigned char header[32] {};
    if (!file.read(address, headerSize, header) || std::memcmp(header, "GCOL", 4) != 0
        || header[4] != 1)
        return std::nullopt;
    const std::uint64_t collectionSize = littleEndian(header + 8, lengthSize);
    if (collectionSize < headerSize)
        return std::nullopt;
    const std::optional<std::vector<unsigned char>> stored
        = file.readBytes(address, collectionSize);
    if (!stored)
        return std::nullopt;
    const std::vector<unsigned char>& bytes = *stored;
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t at = headerSize; at < collectionSize;) {
        const std::uint64_t left = collectionSize - at;
        // Too little for an object header: the rest is free space.
        if (left < objectHeaderSize)
            break;
        const unsigned char* object = bytes.data() + at;
        const auto index = static_cast<std::size_t>(littleEndian(object, 2));
        const std::uint64_t objectSize = littleEndian(object + 8, lengthSize);
        // Index 0 is the free space, whose size counts its header; an
        // empty one would never move on.
        const std::uint64_t need = index == 0 ? objectSize
            : objectSize > left               ? absent
                                              : objectHeaderSize + alignedTo8(objectSize);
        if (need == 0 || need > left)
            return std::nullopt;
        if (index >= sizes.size())
            sizes.resize(index + 1, absent);
        sizes[index] = objectSize;
        at += need;
    }
    return sizes;
}

} // namespace

StoredHeapReference decodeStoredReference(const unsigned char* bytes, std::size_t addressSize)
{
    StoredHeapReference reference;
    reference.length = littleEndian(bytes, 4);
    reference.collection = littleEndian(bytes + 4, addressSize);
    reference.index = static_cast<std::uint32_t>(littleEndian(bytes + 4 + addressSize, 4));
    return reference;
}

bool heapReferenceIsSound(hid_t object, const StoredHeapReference& reference)
{
    // HDF5 reads nothing for a value without an address.
    if (reference.collection == 0 || isFileWrittenHere(object))
        return true;
    QuietErrors quiet;
    const StoredFile* file = storedFileOf(object);
    if (!file)
        return false;
    thread_local AddressMemo<Collection> walked;
    const Collection& sizes = walked.find(
        *file, reference.collection, [&] { return walk(*file, reference.collection); });
    // Object 0 is the free space, no text.
    return sizes && reference.index > 0 && reference.index < sizes->size()
        && (*sizes)[reference.index] != absent && (*sizes)[reference.index] <= reference.length;
}

} // namespace lumf::hdf5
