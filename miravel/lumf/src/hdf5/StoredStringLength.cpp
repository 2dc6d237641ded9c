#include "StoredStringLength.h"

#include "Hdf5Support.h"

#include <cstdint>
#include <cstring>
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

} // namespace

bool storedStringLengthFits(hid_t attribute)
{
    static const bool registered = registerStoredForm();
    QuietErrors quiet;
    // The stored form: a 32-bit little-endian length, then the heap address.
    const hsize_t storedSize = H5Aget_storage_size(attribute);
    if (!registered || storedSize < 4 || storedSize > 64)
        return false;
    const Handle form(H5Tcreate(H5T_OPAQUE, storedSize), H5Tclose);
    if (!form || H5Tset_tag(form.get(), storedFormTag) < 0)
        return false;
    std::vector<unsigned char> stored(storedSize, 0);
    if (H5Aread(attribute, form.get(), stored.data()) < 0)
        return false;
    const std::uint64_t length = std::uint64_t(stored[0]) | std::uint64_t(stored[1]) << 8
        | std::uint64_t(stored[2]) << 16 | std::uint64_t(stored[3]) << 24;
    const Handle file(H5Iget_file_id(attribute), H5Fclose);
    hsize_t fileSize = 0;
    return file && H5Fget_filesize(file.get(), &fileSize) >= 0 && length <= fileSize;
}

} // namespace lumf::hdf5
