#pragma once

#include "Hdf5Support.h"

// Compact and contiguous data is read by HDF5 itself. A contiguous dataset
// never written stores no bytes: HDF5 fills a read of it with the fill
// value, but where the dataset's fill time is "never" (as the project
// creates its datasets) it reports success and leaves the caller's buffer as
// it was. Here such a dataset reads as its fill value, zeros where none is
// set, whatever its fill time: no read hands out bytes that are neither in
// the file nor its fill value.

namespace lumf::hdf5 {

/// Reads the elements `fileSpace` selects of the compact or contiguous
/// `dataset` into those `memorySpace` selects of `buffer`, converted into
/// `memoryType` (H5S_ALL for both: every element, packed). Where the dataset
/// stores no bytes, every selected element gets the dataset's fill value
/// instead, zeros where none is set, and HDF5 is not asked to read. False
/// when HDF5's read fails or the fill value cannot be had, with the reason
/// (HDF5's where it gave one), the dataset named, logged and kept for
/// getLastFailure.
bool readUnchunked(hid_t dataset, const ObjectPlace& place, hid_t memoryType, hid_t memorySpace,
    hid_t fileSpace, void* buffer);

} // namespace lumf::hdf5
