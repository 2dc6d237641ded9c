#pragma once

#include <hdf5.h>

// Where an open object's header lies is asked again and again while a file
// is read: of a group before each look at its links or attributes, of each
// enclosing group when a child is opened. HDF5 answers each question by
// loading the header anew.

namespace lumf::hdf5 {

/// The HDF5 address of the header of the open object `object`, as
/// H5Oget_info2 tells it; HADDR_UNDEF when it cannot be asked. The answers
/// for the last objects asked or noted in this thread are kept: HDF5 1.10
/// never hands out an identifier twice in a run, and an object's header
/// stays where it is while the object is open.
haddr_t addressOfObject(hid_t object);

/// Notes that the object `object`, just opened at the address `address`,
/// lies there, so that addressOfObject need not ask HDF5.
void noteObjectAddress(hid_t object, haddr_t address);

} // namespace lumf::hdf5
