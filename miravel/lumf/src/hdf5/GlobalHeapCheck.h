#pragma once

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The text of a variable-length string lies in a global heap collection, and
// HDF5 1.10 reads it from there unchecked: an object index beyond the
// collection's objects, or an object longer than the length its string
// declares, make it read and write outside its buffers, and an empty entry of
// free space makes it walk the collection for ever. These checks walk the
// collection as stored, the way HDF5 will, before HDF5 converts the string.

namespace lumf::hdf5 {

/// A variable-length value as stored: its declared length, then where its
/// bytes lie in the global heap.
struct StoredHeapReference {
    std::uint64_t length = 0;
    /// The address of the collection; 0 for a value without bytes.
    std::uint64_t collection = 0;
    std::uint32_t index = 0;
};

/// The stored form at `bytes`: a 32-bit length, an address of `addressSize`
/// bytes and a 32-bit index, little-endian.
StoredHeapReference decodeStoredReference(const unsigned char* bytes, std::size_t addressSize);

/// True when HDF5 can read `reference` from the file of `object` without
/// harm: its collection lies within the file and walks to its end, and holds
/// the object, no longer than the declared length. A file open for writing
/// is looked at as HDF5 has written it out by then (storedFileOf).
bool heapReferenceIsSound(hid_t object, const StoredHeapReference& reference);

struct StoredFile;

/// The text of a variable-length string of one-byte characters stored as
/// `reference` in `file`, a file opened read-only, read from the file's
/// bytes as HDF5 reads and converts it: up to its first zero byte, and
/// empty for a value without an address. Nothing where heapReferenceIsSound
/// would say no. Collections are walked once per file opened.
std::optional<std::string> storedHeapText(
    const StoredFile& file, const StoredHeapReference& reference);

} // namespace lumf::hdf5
