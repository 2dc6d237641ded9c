#pragma once

#include <hdf5.h>

// The checks guard HDF5 against the bytes of files the program received.
// A file the program created itself, in this session, holds only what HDF5
// wrote into it at the program's request: there is nothing to check, and
// its bytes as stored lag behind HDF5's caches anyway. Every file the
// program opens for writing is one of those (a save copies what it keeps of
// a received file into a new file of its own), and is noted here from its
// creation to its close. A file open for writing that is not noted is no
// file of ours: the checks refuse it rather than pass it unseen.

namespace lumf::hdf5 {

/// Notes `file`, just created by the program, as one it writes itself.
void noteFileWrittenHere(hid_t file);
/// Forgets `file`, before it is closed.
void forgetFileWrittenHere(hid_t file);
/// True when the file of `object` is open for writing and was noted by
/// noteFileWrittenHere: its structures are HDF5's own and need no check.
bool isFileWrittenHere(hid_t object);

} // namespace lumf::hdf5
