#pragma once

#include <chrono>

namespace MIRAVEL::utils {

/// The lock that HDF5 programs take on a file for as long as they hold it
/// open (flock): shared while they read it, exclusive while they may write
/// it. It belongs to the open file description, so it conflicts with one
/// that another descriptor of this process holds as well, and the system
/// drops it when the last descriptor of that description closes or the
/// process dies. On a local file system it is apart from the write lock
/// (FileWriteLock.h): neither sees the other. Where the system emulates it
/// with byte-range locks (NFS, SMB) it is one of those, which would meet the
/// write lock of another open file description: take both on one.
enum class OpenFileLock { shared, exclusive };

/// Takes `lock` on the open file `descriptor`, retrying while another
/// program holds one that conflicts until `deadline`. A file system that
/// keeps no such locks takes none, as HDF5 programs then take none either.
/// Throws UtilsErrorOf<std::runtime_error> "another program has the file
/// open for writing" (or "... has the file open", where the others only
/// read it) when the deadline passes, or the system's reason.
void lockOpenFile(
    int descriptor, OpenFileLock lock, std::chrono::steady_clock::time_point deadline);

} // namespace MIRAVEL::utils
