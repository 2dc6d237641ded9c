#pragma once

#include <hdf5.h>

#include <string>

// A write that the system refused (a full disk, a file-size limit) may leave
// out what HDF5 could not write, while the close that follows finds nothing
// left to write and succeeds: a save after such a write is no save. The
// writes of a file open for writing note their failures here, and its close
// asks.

namespace lumf::hdf5 {

/// Notes the failed call on this thread's error stack, when a system call
/// failed in it, as a failed write of the file of `object`.
void rememberFailedWrite(hid_t object);

/// H5Dwrite of the whole of `dataset` from `buffer`, of `memoryType`; false
/// when it fails, which is noted (rememberFailedWrite).
bool writeWholeDataset(hid_t dataset, hid_t memoryType, const void* buffer);

/// The system's reason for the first failed write noted of the file
/// `file` ("No space left on device"), once: empty when none was. Meant for
/// the close, as it forgets the reason.
std::string takeFailedWrite(hid_t file);

} // namespace lumf::hdf5
