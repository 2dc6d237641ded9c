#include "Hdf5FileClose.h"

#include "hdf5/Hdf5Support.h"

#include <unistd.h>

namespace lumf {

/// Closes the file, writing what HDF5 still holds; false when that fails.
/// A file whose data cannot be written (a full disk) gives its space back
/// first, so that HDF5 can finish closing it instead of failing again when
/// the library shuts down.
bool closeHdf5File(hid_t fileId, bool writable)
{
    hdf5::QuietErrors quiet;
    if ((!writable || H5Fflush(fileId, H5F_SCOPE_LOCAL) >= 0) && H5Fclose(fileId) >= 0)
        return true;
    int* descriptor = nullptr;
    if (H5Fget_vfd_handle(fileId, H5P_DEFAULT, reinterpret_cast<void**>(&descriptor)) >= 0
        && descriptor && ::ftruncate(*descriptor, 0) == 0)
        H5Fflush(fileId, H5F_SCOPE_LOCAL);
    H5Fclose(fileId);
    return false;
}

} // namespace lumf
