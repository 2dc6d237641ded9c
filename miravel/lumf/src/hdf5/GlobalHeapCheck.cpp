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

/// An object of a collection as walked: its size (`absent` for a gap in
/// the indexes), and where its bytes start in the collection.
struct HeapObject {
    std::uint64_t size = absent;
    std::uint64_t offset = 0;
};

/// A collection as walked: its objects by their index, or nothing for a
/// collection HDF5 cannot walk.
using Collection = std::optional<std::vector<HeapObject>>;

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
    std::vector<HeapObject> objects;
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
        if (index >= objects.size())
            objects.resize(index + 1);
        objects[index] = { objectSize, at + objectHeaderSize };
        at += need;
    }
    return objects;
}

/// The walked collection of `reference` in `file`, walked once per file
/// opened read-only: its bytes do not change while it is open.
const Collection& walkedCollection(const StoredFile& file, const StoredHeapReference& reference)
{
    thread_local AddressMemo<Collection> walked;
    return walked.find(
        file, reference.collection, [&] { return walk(file, reference.collection); });
}

/// The object `reference` refers to in `file` when HDF5 can read it
/// without harm (heapReferenceIsSound); null otherwise.
const HeapObject* soundObject(const StoredFile& file, const StoredHeapReference& reference)
{
    const Collection& objects = walkedCollection(file, reference);
    // Object 0 is the free space, no value.
    if (!objects || reference.index == 0 || reference.index >= objects->size())
        return nullptr;
    const HeapObject& object = (*objects)[reference.index];
    return object.size != absent && object.size <= reference.length ? &object : nullptr;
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
    return file && soundObject(*file, reference);
}

std::optional<std::string> storedHeapText(
    const StoredFile& file, const StoredHeapReference& reference)
{
    // HDF5 reads no bytes for a value without an address: a null text.
    if (reference.collection == 0)
        return std::string();
    const HeapObject* object = soundObject(file, reference);
    if (!object)
        return std::nullopt;
    // HDF5 copies the object into a buffer of the declared length, which
    // may be longer than the object: what it never set reads here as zeros,
    // and the text ends at its first zero, as HDF5's copy of it would.
    std::string bytes(static_cast<std::size_t>(object->size), '\0');
    if (!file.read(reference.collection + object->offset, object->size,
            reinterpret_cast<unsigned char*>(bytes.data())))
        return std::nullopt;
    return std::string(bytes.c_str());
}

} // namespace lumf::hdf5
