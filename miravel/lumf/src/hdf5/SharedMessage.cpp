#include "SharedMessage.h"

#include "FractalHeap.h"
#include "Lookup3Hash.h"
#include "ObjectHeaderMessages.h"
#include "StoredFile.h"
#include "SuperblockExtensionCheck.h"

#include <cstring>

namespace lumf::hdf5 {

namespace {

// How a reference of version 3 says where the message lies.
constexpr unsigned inSharedIndex = 1;
constexpr unsigned inCommittedObject = 2;

constexpr std::size_t heapIdSize = 8;
constexpr unsigned sharedTableMessageType = 0x0F;
/// HDF5 keeps at most this many indexes in the shared-message table.
constexpr std::size_t largestIndexCount = 8;

/// The data of the first message of type `type` in the header of the
/// committed object at `address`. That message must be stored there: HDF5
/// would follow one that is shared in turn, which leads on without end
/// where it names the header it lies in.
std::optional<std::vector<unsigned char>> committedMessage(
    const StoredFile& file, std::uint64_t address, unsigned type, std::string& fault)
{
    std::optional<std::vector<unsigned char>> data;
    bool shared = false;
    const bool sound = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        if (message.type != type)
            return true;
        shared = (message.flags & sharedMessageFlag) != 0;
        data.emplace(message.data, message.data + message.size);
        return false;
    });
    if (!sound)
        fault = "a shared message in a damaged object header";
    else if (!data)
        fault = "a shared message whose object holds none of its type";
    else if (shared)
        fault = "a shared message naming one that is shared in turn";
    else
        return data;
    return std::nullopt;
}

/// Where the shared-message table lies and how many indexes it holds, as
/// the table message of the superblock extension says.
struct SharedTablePlace {
    std::uint64_t address = 0;
    std::size_t indexCount = 0;
};

std::optional<SharedTablePlace> sharedTablePlace(const StoredFile& file)
{
    const std::optional<std::uint64_t> extension = superblockExtensionAddress(file);
    if (!extension)
        return std::nullopt;
    std::optional<SharedTablePlace> place;
    visitHeaderMessages(file, *extension, [&](const HeaderMessage& message) {
        if (message.type != sharedTableMessageType)
            return true;
        // Its version, the table's address and the count of indexes.
        if (message.size >= 2 + file.addressSize && message.data[0] == 0)
            place = SharedTablePlace { littleEndian(message.data + 1, file.addressSize),
                message.data[1 + file.addressSize] };
        return false;
    });
    if (place && (place->indexCount == 0 || place->indexCount > largestIndexCount))
        return std::nullopt;
    return place;
}

/// The address of the fractal heap that holds the shared messages of type
/// `type`: that of the first index of the file's shared-message table
/// ("SMTB", each index's fields, a checksum) whose message types include it.
std::optional<std::uint64_t> sharedHeapOf(const StoredFile& file, unsigned type)
{
    const std::optional<SharedTablePlace> place = sharedTablePlace(file);
    if (!place)
        return std::nullopt;
    // Version, index kind, message types, the smallest message shared, the
    // list and tree cutoffs, the message count, the index's and the
    // heap's addresses.
    const std::size_t indexSize = 14 + 2 * file.addressSize;
    const std::uint64_t tableSize = 4 + place->indexCount * indexSize + 4;
    if (!file.liesBelowEnd(place->address, tableSize))
        return std::nullopt;
    const std::optional<std::vector<unsigned char>> table
        = file.readBytes(place->address, tableSize);
    if (!table || std::memcmp(table->data(), "SMTB", 4) != 0
        || !endsWithItsChecksum(table->data(), table->size()))
        return std::nullopt;
    for (std::size_t index = 0; index < place->indexCount; ++index) {
        const unsigned char* fields = table->data() + 4 + index * indexSize;
        if (fields[0] != 0)
            return std::nullopt;
        if (type < 16 && (littleEndian(fields + 2, 2) & (1u << type)) != 0)
            return littleEndian(fields + 14 + file.addressSize, file.addressSize);
    }
    return std::nullopt;
}

/// The message of type `type` whose heap ID is `id`, in the file's
/// shared-message index.
std::optional<std::vector<unsigned char>> indexedMessage(
    const StoredFile& file, unsigned type, const unsigned char* id, std::string& fault)
{
    const std::optional<std::uint64_t> heap = sharedHeapOf(file, type);
    if (!heap) {
        fault = "a shared message without a sound shared-message index";
        return std::nullopt;
    }
    return fractalHeapObject(file, *heap, id, heapIdSize, fault);
}

} // namespace

std::optional<std::vector<unsigned char>> sharedMessageData(
    const StoredFile& file, const HeaderMessage& reference, std::string& fault)
{
    const unsigned char* data = reference.data;
    const std::size_t size = reference.size;
    const unsigned version = size >= 2 ? data[0] : 0;
    // Version 1 names a symbol table entry: after six reserved bytes, a
    // name offset HDF5 skips and the object's address.
    const std::size_t addressAt = version == 1 ? 8 + file.lengthSize : 2;
    // HDF5 1.10 reads the kind from version 2 on, and takes a heap ID for
    // one in the index whatever the version (it writes such references of
    // version 3 alone).
    if ((version == 2 || version == 3) && data[1] == inSharedIndex) {
        if (size < 2 + heapIdSize) {
            fault = "a shared message reference shorter than its heap ID";
            return std::nullopt;
        }
        return indexedMessage(file, reference.type, data + 2, fault);
    }
    if (version == 0 || version > 3 || (version == 3 && data[1] != inCommittedObject)) {
        fault = "a shared message reference of unknown kind";
        return std::nullopt;
    }
    if (size < addressAt + file.addressSize) {
        fault = "a shared message reference shorter than its address";
        return std::nullopt;
    }
    return committedMessage(
        file, littleEndian(data + addressAt, file.addressSize), reference.type, fault);
}

} // namespace lumf::hdf5
