#include "GlobalHeapCheck.h"

#include "Hdf5Support.h"

#include <unistd.h>

#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr std::uint64_t absent = std::numeric_limits<std::uint64_t>::max();

std::uint64_t alignedTo8(std::uint64_t size)
{
    return (size + 7) / 8 * 8;
}

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

/// The bytes of one file opened read-only, as stored, and the collections
/// walked in it: an object's size by its index (`absent` for a gap), or
/// nothing for a collection HDF5 cannot walk.
struct StoredFile {
    using Collection = std::optional<std::vector<std::uint64_t>>;

    hid_t id = H5I_INVALID_HID;
    /// False for a writable file, whose collections need no look.
    bool readOnly = false;
    int descriptor = -1;
    const unsigned char* image = nullptr;
    std::uint64_t size = 0;
    /// Where HDF5's addresses start: after the user block.
    std::uint64_t base = 0;
    std::size_t lengthSize = 0;
    std::map<std::uint64_t, Collection> collections;

    bool read(std::uint64_t address, std::uint64_t count, unsigned char* target) const
    {
        if (address > size || count > size - address || base > size - address - count)
            return false;
        const std::uint64_t offset = base + address;
        if (image) {
            std::memcpy(target, image + offset, count);
            return true;
        }
        for (std::uint64_t done = 0; done < count;) {
            const ssize_t got = ::pread(
                descriptor, target + done, count - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    /// Walks the collection at `address` the way HDF5 loads it.
    Collection walk(std::uint64_t address) const
    {
        const std::uint64_t headerSize = alignedTo8(8 + lengthSize);
        const std::uint64_t objectHeaderSize = 8 + lengthSize;
        unsigned char header[32] {};
        if (!read(address, headerSize, header) || std::memcmp(header, "GCOL", 4) != 0
            || header[4] != 1)
            return std::nullopt;
        const std::uint64_t collectionSize = littleEndian(header + 8, lengthSize);
        std::vector<unsigned char> bytes;
        if (collectionSize < headerSize || collectionSize > size)
            return std::nullopt;
        bytes.resize(collectionSize);
        if (!read(address, collectionSize, bytes.data()))
            return std::nullopt;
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
};

/// The file of `object`, described once per opening: HDF5 hands out a file's
/// identifier once and never again.
StoredFile* storedFileOf(hid_t object)
{
    thread_local StoredFile last;
    const Handle file(H5Iget_file_id(object), H5Fclose);
    if (!file)
        return nullptr;
    if (file.get() == last.id)
        return &last;
    last = StoredFile();
    unsigned intent = 0;
    if (H5Fget_intent(file.get(), &intent) < 0)
        return nullptr;
    last.readOnly = (intent & H5F_ACC_RDWR) == 0;
    if (last.readOnly) {
        const Handle access(H5Fget_access_plist(file.get()), H5Pclose);
        const Handle creation(H5Fget_create_plist(file.get()), H5Pclose);
        const hid_t driver = access ? H5Pget_driver(access.get()) : H5I_INVALID_HID;
        void* handle = nullptr;
        hsize_t size = 0;
        hsize_t userBlock = 0;
        std::size_t addressSize = 0;
        if (!creation || H5Pget_userblock(creation.get(), &userBlock) < 0
            || H5Pget_sizes(creation.get(), &addressSize, &last.lengthSize) < 0
            || last.lengthSize == 0 || last.lengthSize > 8 || H5Fget_filesize(file.get(), &size) < 0
            || H5Fget_vfd_handle(file.get(), H5P_DEFAULT, &handle) < 0 || !handle)
            return nullptr;
        if (driver == H5FD_SEC2)
            last.descriptor = *static_cast<int*>(handle);
        else if (driver == H5FD_CORE)
            last.image = *static_cast<unsigned char**>(handle);
        else
            return nullptr;
        last.size = size;
        last.base = userBlock;
    }
    last.id = file.get();
    return &last;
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
    if (reference.collection == 0)
        return true;
    QuietErrors quiet;
    StoredFile* file = storedFileOf(object);
    if (!file)
        return false;
    if (!file->readOnly)
        return true;
    auto found = file->collections.find(reference.collection);
    if (found == file->collections.end())
        found = file->collections.emplace(reference.collection, file->walk(reference.collection))
                    .first;
    const StoredFile::Collection& sizes = found->second;
    // Object 0 is the free space, no text.
    return sizes && reference.index > 0 && reference.index < sizes->size()
        && (*sizes)[reference.index] != absent && (*sizes)[reference.index] <= reference.length;
}

} // namespace lumf::hdf5
