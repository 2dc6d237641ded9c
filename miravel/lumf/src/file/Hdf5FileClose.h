#pragma once

#include <hdf5.h>

#include <string>

namespace lumf {

/// Closes the file, writing what HDF5 still holds when `writable`; false
/// when that fails, with the system's reason for the failed write (such as
/// "No space left on device") in `why` where HDF5 tells it, and HDF5's own
/// reason where no system call failed. Without
/// `writable`, a file opened for writing is closed without writing anything
/// more. Either way the file is closed once and for all: none of its
/// identifiers stays behind in HDF5, also when a write fails (a full disk).
bool closeHdf5File(hid_t fileId, bool writable, std::string& why);

} // namespace lumf
