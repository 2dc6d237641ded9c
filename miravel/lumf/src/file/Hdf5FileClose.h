#pragma once

#include <hdf5.h>

namespace lumf {

/// Closes the file, writing what HDF5 still holds when `writable`; false
/// when that fails. Without `writable`, a file opened for writing is closed
/// without writing anything more. Either way the file is closed once and
/// for all: none of its identifiers stays behind in HDF5, also when a write
/// fails (a full disk).
bool closeHdf5File(hid_t fileId, bool writable);

} // namespace lumf
