#pragma once

#include "Hdf5Support.h"

#include <hdf5.h>

#include <cstdint>
#include <optional>
#include <string>

// A variable-length string names its length in the file, and HDF5 allocates
// and clears that many bytes before it reads the text: a few altered bytes
// make a small file ask for gigabytes. These checks read the stored lengths
// first, so that a reader can refuse texts no file of that size can hold,
// and texts whose place in the global heap HDF5 cannot read safely
// (GlobalHeapCheck.h).

namespace lumf::hdf5 {

/// The size of the file that holds `object`; 0 when it cannot be read.
std::uint64_t readFileSize(hid_t object);

/// When `attribute` holds exactly one variable-length string, stored with a
/// length the file can hold (at most `fileSize`, the file's size): the
/// character set of the string. Nothing for another type or number of
/// elements, a longer declared length, a heap entry HDF5 cannot read safely
/// and when the length cannot be read.
std::optional<H5T_cset_t> storedStringCharacterSet(hid_t attribute, std::uint64_t fileSize);

/// Why the `count` variable-length strings of `dataset` may not be read:
/// a compact or contiguous dataset stores fewer bytes than their references
/// take, which HDF5 would read past ("Dataset stores 1279 bytes, the
/// references of its 80 texts take 1280"); their lengths together pass the
/// file's size; one lies in a heap entry HDF5 cannot read safely. Empty when
/// they may. The references are read only once they are known to be stored;
/// a chunk that cannot be read is refused as readChunked refuses it, the
/// dataset named by `place`.
std::string storedStringLengthsFault(hid_t dataset, const ObjectPlace& place, std::uint64_t count);

/// storedStringLengthsFault for the variable-length strings of
/// `attribute`, as many as its dataspace holds.
std::string storedAttributeTextsFault(hid_t attribute);

/// True when storedStringLengthsFault finds nothing.
bool storedStringLengthsFit(hid_t dataset, const ObjectPlace& place, std::uint64_t count);

} // namespace lumf::hdf5
