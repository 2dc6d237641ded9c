#include "StoredStringLength.h"

#include "Hdf5Support.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr const char* storedFormTag = "lumf: variable-length string as stored";

bool isStoredFormType(hid_t type)
{
    if (H5Tget_class(type) != H5T_OPAQUE)
        return false;
    char* tag = H5Tget_tag(type);
    const bool ours = tag && std::strcmp(tag, storedFormTag) == 0;
    H5free_memory(tag);
    return ours;
}

/// The conversion of a stored variable-length string into the opaque type
/// of its stored size: nothing to do, the buffer already holds the stored
/// form (length, then the heap address of the text). Refuses every other
/// pair of types, so that HDF5 keeps its own conversions for them.
herr_t keepStoredForm(
    hid_t source, hid_t target, H5T_cdata_t* data, size_t, size_t, size_t, void*, void*, hid_t)
{
    switch (data->command) {
    case H5T_CONV_INIT:
        return H5Tis_variable_str(source) > 0 && isStoredFormType(target) ? 0 : -1;
    case H5T_CONV_CONV:
        return H5Tget_size(source) == H5Tget_size(target) ? 0 : -1;
    default:
        return 0;
    }
}

bool registerStoredForm()
{
    const Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
    const Handle opaque(H5Tcreate(H5T_OPAQUE, 1), H5Tclose);
    return text && opaque && H5Tset_size(text.get(), H5T_VARIABLE) >= 0
        && H5Tset_tag(opaque.get(), storedFormTag) >= 0
        && H5Tregister(
               H5T_PERS_SOFT, "lumf stored string form", text.get(), opaque.get(), &keepStoredForm)
        >= 0;
}

/// The bytes of one stored string in `file`: a 32-bit length, then the
/// address of its heap collection and the index of the text in it. The
/// address size of the last file asked is kept by the file's identifier,
/// which HDF5 hands out once per opening and never again, since asking for
/// it copies the file's whole creation property list.
std::size_t storedFormSize(hid_t file)
{
    thread_local hid_t lastFile = H5I_INVALID_HID;
    thread_local std::size_t lastAddressSize = 0;
    if (file == lastFile && lastAddressSize > 0)
        return 4 + lastAddressSize + 4;
    const Handle creation(H5Fget_create_plist(file), H5Pclose);
    std::size_t addressSize = 0;
    if (!creation || H5Pget_sizes(creation.get(), &addressSize, nullptr) < 0)
        return 0;
    lastFile = file;
    lastAddressSize = addressSize;
    return 4 + addressSize + 4;
}

/// The opaque type of stored strings of `elementSize` bytes. Process-wide
/// and never changed, like the link-access list (HDF5 frees them when the
/// library shuts down); one per address size a file can have.
hid_t storedFormType(std::size_t elementSize)
{
    static std::mutex mutex;
    static std::map<std::size_t, hid_t> types;
    const std::lock_guard<std::mutex> guard(mutex);
    const auto found = types.find(elementSize);
    if (found != types.end())
        return found->second;
    const hid_t type = H5Tcreate(H5T_OPAQUE, elementSize);
    if (type < 0)
        return H5I_INVALID_HID;
    if (H5Tset_tag(type, storedFormTag) < 0) {
        H5Tclose(type);
        return H5I_INVALID_HID;
    }
    types.emplace(elementSize, type);
    return type;
}

/// The stored form of the strings, `elementSize` bytes each, read by `read`
/// into a buffer of opaque elements, checked to declare at most the file's
/// size in all.
template <class Read>
bool lengthsFit(hid_t object, std::uint64_t count, std::size_t elementSize, Read read)
{
    static const bool registered = registerStoredForm();
    QuietErrors quiet;
    const Handle file(H5Iget_file_id(object), H5Fclose);
    if (!registered || !file)
        return false;
    if (elementSize == 0)
        elementSize = storedFormSize(file.get());
    hsize_t fileSize = 0;
    if (elementSize == 0 || H5Fget_filesize(file.get(), &fileSize) < 0)
        return false;
    const hid_t form = storedFormType(elementSize);
    if (form < 0)
        return false;
    std::vector<unsigned char> stored(count * elementSize, 0);
    if (!read(form, stored.data()))
        return false;
    std::uint64_t total = 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        const unsigned char* length = stored.data() + index * elementSize;
        total += std::uint64_t(length[0]) | std::uint64_t(length[1]) << 8
            | std::uint64_t(length[2]) << 16 | std::uint64_t(length[3]) << 24;
    }
    return total <= fileSize;
}

} // namespace

bool storedStringLengthFits(hid_t attribute)
{
    // The attribute's one element as stored is the stored form itself; its
    // size spares asking the file for its address size.
    const hsize_t elementSize = H5Aget_storage_size(attribute);
    return lengthsFit(attribute, 1, std::size_t(elementSize),
        [attribute](hid_t form, void* buffer) { return H5Aread(attribute, form, buffer) >= 0; });
}

bool storedStringLengthsFit(hid_t dataset, std::uint64_t count)
{
    return lengthsFit(dataset, count, 0, [dataset](hid_t form, void* buffer) {
        return H5Dread(dataset, form, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0;
    });
}

} // namespace lumf::hdf5
