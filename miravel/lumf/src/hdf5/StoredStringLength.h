#pragma once

#include <hdf5.h>

#include <cstdint>

// A variable-length string names its length in the file, and HDF5 allocates
// and clears that many bytes before it reads the text: a few altered bytes
// make a small file ask for gigabytes. These checks read the stored lengths
// first, so that a reader can refuse texts no file of that size can hold.

namespace lumf::hdf5 {

/// True when the one variable-length string of `attribute` is stored with a
/// length the file can hold (at most the file's size); false for a longer
/// declared length and when the length cannot be read.
bool storedStringLengthFits(hid_t attribute);

/// The same for the `count` variable-length strings of `dataset`: true when
/// their stored lengths together stay within the file's size.
bool storedStringLengthsFit(hid_t dataset, std::uint64_t count);

} // namespace lumf::hdf5
