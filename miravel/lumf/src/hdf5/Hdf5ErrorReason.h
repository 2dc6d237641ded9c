#pragma once

#include <string>

// What HDF5 recorded about the failed call of this thread, cut down to what
// a person can act on. Read before any other HDF5 call: every call begins by
// clearing the thread's error stack.

namespace lumf::hdf5 {

/// The innermost (most specific) description on this thread's error stack
/// without the numbers HDF5 gives after it, such as "superblock version
/// exceeds high bound" or "truncated file"; a failed system call as HDF5's
/// words for it and the system's message ("unable to lock file: Resource
/// temporarily unavailable"). Empty when the stack holds nothing.
std::string errorStackReason();

/// The system's message for a failed system call on this thread's error
/// stack ("No space left on device"); empty when HDF5 recorded none.
std::string systemErrorOnStack();

} // namespace lumf::hdf5
