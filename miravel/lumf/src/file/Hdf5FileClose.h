#pragma once

#include <hdf5.h>

namespace lumf {

/// Closes the file, writing what HDF5 still holds (when `writable`); false
/// when that fails.
bool closeHdf5File(hid_t fileId, bool writable);

} // namespace lumf
