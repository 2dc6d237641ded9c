#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The metadata blocks of HDF5's newer formats (chunk indexes, version 2
// B-trees, fractal heaps) start with a four-letter signature and a version,
// and end with the lookup3 checksum of the bytes before it. Counts and
// lengths in them take as many bytes as their largest value needs.

namespace lumf::hdf5 {

struct StoredFile;

/// The bytes of a block's signature, version and type or class.
inline constexpr std::size_t metadataBlockPrefixSize = 6;
/// The bytes of a block's checksum.
inline constexpr std::size_t metadataChecksumSize = 4;

/// The `size` bytes at `address` of `file`, once they lie below its end of
/// addresses, start with `signature` and version 0, and end with the
/// checksum of the bytes before it; nothing otherwise, and for a size too
/// small for the signature, version and checksum.
std::optional<std::vector<unsigned char>> checkedMetadataBlock(
    const StoredFile& file, std::uint64_t address, std::uint64_t size, const char* signature);

/// The bytes HDF5 encodes a number of at most `limit` in: one more than
/// the whole bytes below its highest set bit, one for 0.
std::size_t bytesForNumbersUpTo(std::uint64_t limit);

} // namespace lumf::hdf5
