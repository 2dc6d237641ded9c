#pragma once

#include <hdf5.h>

// HDF5 1.10 that loads an object header whose checksum is wrong fails the
// load, but keeps a block of its own it can never free: from then on it
// cannot shut down (it prints "infinite loop closing library" at the end of
// the program), although the file itself closes. These checks read a
// header as stored and compare it with its checksum before HDF5 loads it.

namespace lumf::hdf5 {

/// True when HDF5 can load the object header at the HDF5 address `address`
/// of the file of `location`: a header of the newer format ("OHDR") whose
/// stored checksum matches its bytes, as do those of the continuation
/// chunks its messages name; or a header of the first format, which has no
/// checksum. The verdict is kept per file and address. A file open for
/// writing may hold headers HDF5 has not written yet; its headers are taken
/// as they are. False when the file cannot be read.
bool objectHeaderIsSound(hid_t location, haddr_t address);

/// objectHeaderIsSound for the root group of the open file `file`, at the
/// address its superblock gives.
bool rootHeaderIsSound(hid_t file);

} // namespace lumf::hdf5
