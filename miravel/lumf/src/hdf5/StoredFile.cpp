#include "StoredFile.h"

#include "FailedWrites.h"
#include "Hdf5ErrorReason.h"
#include "Hdf5Support.h"
#include "StoredPages.h"
#include "SuperblockExtensionCheck.h"
#include "WrittenFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace lumf::hdf5 {

namespace {

/// The end of addresses that the superblock of `file` stores, made an HDF5
/// address. HDF5 reads it from there when it opens the file; its own query
/// (H5Fget_eoa) does not answer for a file image in memory. The field
/// follows the fixed fields and two addresses: 24 bytes of them in version
/// 0, 28 in version 1, 12 in versions 2 and 3. It is stored as an absolute
/// place, counted from the start of the user block. None where the
/// superblock is not one of those, or its addresses are wider than ours.
std::optional<std::uint64_t> storedEndOfAddresses(const StoredFile& file)
{
    constexpr std::uint64_t versionAt = 8;
    unsigned char version = 0;
    if (file.addressSize == 0 || file.addressSize > 8 || !file.read(versionAt, 1, &version)
        || version > 3)
        return std::nullopt;
    const std::uint64_t fixedFields = version >= 2 ? 12 : version == 1 ? 28 : 24;
    unsigned char stored[8] {};
    if (!file.read(fixedFields + 2 * file.addressSize, file.addressSize, stored))
        return std::nullopt;
    const std::uint64_t end = littleEndian(stored, file.addressSize);
    return end > file.base ? end - file.base : 0;
}

/// Fills in how the bytes of the open `file` are reached (its driver's
/// descriptor or image in memory) and how HDF5 addresses them; false when
/// they are reached otherwise or cannot be asked for.
bool describeAccess(hid_t file, StoredFile& stored)
{
    const Handle access(H5Fget_access_plist(file), H5Pclose);
    const Handle creation(H5Fget_create_plist(file), H5Pclose);
    const hid_t driver = access ? H5Pget_driver(access.get()) : H5I_INVALID_HID;
    void* handle = nullptr;
    hsize_t userBlock = 0;
    if (!creation || H5Pget_userblock(creation.get(), &userBlock) < 0
        || H5Pget_sizes(creation.get(), &stored.addressSize, &stored.lengthSize) < 0
        || stored.lengthSize == 0 || stored.lengthSize > 8
        || H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || !handle)
        return false;
    if (driver == H5FD_SEC2)
        stored.descriptor = *static_cast<int*>(handle);
    else if (driver == H5FD_CORE)
        stored.image = *static_cast<unsigned char**>(handle);
    else
        return false;
    stored.base = userBlock;
    return true;
}

/// Sets the end of addresses of `file`, whose size is known.
void findEndOfAddresses(StoredFile& file)
{
    // Without one, HDF5's own check of each read is left alone.
    file.endOfAddresses
        = storedEndOfAddresses(file).value_or(std::numeric_limits<std::uint64_t>::max());
}

/// True when HDF5 decodes addresses or lengths `width` bytes wide.
bool isWidthHdf5Decodes(std::size_t width)
{
    return width == 2 || width == 4 || width == 8;
}

/// The base address the superblock of `file`, of version `version`, stores:
/// an absolute place, which is where the superblock lies. It follows the
/// fixed fields, 24 bytes of them in version 0, 28 in version 1, 12 in
/// versions 2 and 3.
std::optional<std::uint64_t> storedBaseAddress(const StoredFile& file, unsigned version)
{
    const std::uint64_t at = version >= 2 ? 12 : version == 1 ? 28 : 24;
    unsigned char stored[8] {};
    if (!file.read(at, file.addressSize, stored))
        return std::nullopt;
    return littleEndian(stored, file.addressSize);
}

/// `file`, whose bytes and size are set, described from the superblock HDF5
/// would find (unopenedFile).
std::optional<StoredFile> describeFromSuperblock(StoredFile file)
{
    constexpr unsigned char signature[] = { 0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n' };
    constexpr std::uint64_t smallestUserBlock = 512;
    for (std::uint64_t at = 0; at < file.size; at = at == 0 ? smallestUserBlock : 2 * at) {
        file.base = at;
        unsigned char start[16] {};
        if (!file.read(0, sizeof start, start))
            return std::nullopt;
        if (std::memcmp(start, signature, sizeof signature) != 0)
            continue;
        const unsigned version = start[sizeof signature];
        if (version > 3)
            return std::nullopt;
        // The sizes follow the version in versions 2 and 3, and four more
        // version numbers and a reserved byte in versions 0 and 1.
        const std::size_t sizesAt = version >= 2 ? 9 : 13;
        file.addressSize = start[sizesAt];
        file.lengthSize = start[sizesAt + 1];
        file.readOnly = true;
        if (!isWidthHdf5Decodes(file.addressSize) || !isWidthHdf5Decodes(file.lengthSize)) {
            file.refusal = "a superblock of " + std::to_string(file.addressSize)
                + "-byte addresses and " + std::to_string(file.lengthSize) + "-byte lengths";
            return file;
        }
        if (storedBaseAddress(file, version) != std::optional<std::uint64_t>(file.base)) {
            file.refusal = "a superblock whose base address is not where it lies";
            return file;
        }
        findEndOfAddresses(file);
        // What the superblock names besides the root, HDF5's opening
        // decodes before any check could see it.
        file.refusal = superblockFault(file);
        return file;
    }
    return std::nullopt;
}

/// The file storedFileOf described last in this thread: a walk asks about
/// the objects of one file many thousand times in a row.
StoredFile& lastDescribed()
{
    thread_local StoredFile last;
    return last;
}

} // namespace

bool StoredFile::read(std::uint64_t address, std::uint64_t count, unsigned char* target) const
{
    if (address > size || count > size - address || base > size - address - count
        || !liesBelowEnd(address, count))
        return false;
    // An empty target may have no storage at all, which memcpy must not see.
    if (count == 0)
        return true;
    const std::uint64_t offset = base + address;
    if (image) {
        std::memcpy(target, image + offset, count);
        return true;
    }
    if (pages)
        return pages->copy(offset, count, target);
    return readDescriptor(descriptor, offset, count, target);
}

std::optional<std::vector<unsigned char>> StoredFile::readBytes(
    std::uint64_t address, std::uint64_t count) const
{
    if (count > size)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    if (!read(address, count, bytes.data()))
        return std::nullopt;
    return bytes;
}

const StoredFile* storedFileOf(hid_t object, std::string* refusal)
{
    StoredFile& last = lastDescribed();
    // Checks ask about one object several times in a row. HDF5 never hands
    // out an identifier twice in a run, so the file found for the last one
    // stays its file.
    thread_local hid_t lastObject = H5I_INVALID_HID;
    thread_local hid_t fileOfLastObject = H5I_INVALID_HID;
    if (object == lastObject && fileOfLastObject == last.id && last.id != H5I_INVALID_HID)
        return &last;
    // The file described last itself, asked by its own identifier.
    if (object == last.id && last.id != H5I_INVALID_HID)
        return &last;
    const Handle file(H5Iget_file_id(object), H5Fclose);
    if (!file)
        return nullptr;
    lastObject = object;
    fileOfLastObject = file.get();
    if (file.get() == last.id)
        return &last;
    last = StoredFile();
    unsigned intent = 0;
    if (H5Fget_intent(file.get(), &intent) < 0)
        return nullptr;
    // A file open for writing is described never: the program's own (the
    // only kind it writes, WrittenFiles.h) needs no checks, and its bytes as
    // stored lag behind HDF5's caches; any other cannot be checked.
    if ((intent & H5F_ACC_RDWR) != 0) {
        if (refusal && !isFileWrittenHere(file.get()))
            *refusal = "File is open for writing and cannot be checked";
        return nullptr;
    }
    last.readOnly = true;
    hsize_t size = 0;
    if (!describeAccess(file.get(), last) || H5Fget_filesize(file.get(), &size) < 0)
        return nullptr;
    last.size = size;
    if (last.descriptor >= 0)
        last.pages = std::make_shared<StoredPages>(last.descriptor, last.size);
    findEndOfAddresses(last);
    last.id = file.get();
    return &last;
}

void describeOpenedAs(hid_t file, StoredFile unopened)
{
    StoredFile& last = lastDescribed();
    last = std::move(unopened);
    last.id = file;
}

std::optional<StoredFile> flushedOwnFileOf(hid_t object, std::string& refusal)
{
    const Handle file(H5Iget_file_id(object), H5Fclose);
    if (!file || !isFileWrittenHere(file.get()))
        return std::nullopt;
    // Metadata and chunks written in this session may lie in HDF5's caches
    // alone until then.
    if (H5Fflush(file.get(), H5F_SCOPE_LOCAL) < 0) {
        const std::string reason = errorStackReason();
        rememberFailedWrite(file.get());
        refusal = "File's changes cannot be written out before its chunk index is read"
            + (reason.empty() ? std::string() : ": " + reason);
        return std::nullopt;
    }
    StoredFile flushed;
    struct stat status { };
    // The size of an image in memory would be HDF5's word alone; a
    // descriptor's is the bytes it holds.
    if (!describeAccess(file.get(), flushed) || flushed.descriptor < 0
        || ::fstat(flushed.descriptor, &status) != 0)
        return std::nullopt;
    flushed.size = std::uint64_t(status.st_size);
    findEndOfAddresses(flushed);
    return flushed;
}

std::optional<StoredFile> unopenedFile(int descriptor)
{
    struct stat status { };
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return std::nullopt;
    StoredFile file;
    file.descriptor = descriptor;
    file.size = std::uint64_t(status.st_size);
    file.pages = std::make_shared<StoredPages>(descriptor, file.size);
    return describeFromSuperblock(file);
}

std::optional<StoredFile> unopenedFile(const unsigned char* image, std::uint64_t size)
{
    if (!image)
        return std::nullopt;
    StoredFile file;
    file.image = image;
    file.size = size;
    return describeFromSuperblock(file);
}

bool endsBeforeItsEndOfAddresses(const StoredFile& file)
{
    return file.size - std::min(file.size, file.base) < file.endOfAddresses;
}

bool endsAtItsEndOfAddresses(const StoredFile& file)
{
    return file.size - std::min(file.size, file.base) <= file.endOfAddresses;
}

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace lumf::hdf5
