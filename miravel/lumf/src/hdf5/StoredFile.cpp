#include "StoredFile.h"

#include "Hdf5Support.h"

#include <unistd.h>

#include <cstring>

namespace lumf::hdf5 {

bool StoredFile::read(std::uint64_t address, std::uint64_t count, unsigned char* target) const
{
    if (address > size || count > size - address || base > size - address - count)
        return false;
    const std::uint64_t offset = base + address;
    if (image) {
        std::memcpy(target, image + offset, count);
        return true;
    }
    for (std::uint64_t done = 0; done < count;) {
        const ssize_t got
            = ::pread(descriptor, target + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

const StoredFile* storedFileOf(hid_t object)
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
        if (!creation || H5Pget_userblock(creation.get(), &userBlock) < 0
            || H5Pget_sizes(creation.get(), &last.addressSize, &last.lengthSize) < 0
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

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace lumf::hdf5
