#pragma once

#include <cstddef>
#include <cstdint>

namespace lumf::hdf5 {

/// The 32-bit lookup3 hash of `length` bytes (Bob Jenkins' hashlittle, in
/// the public domain), started from `initialValue`. HDF5 stores it, started
/// from 0, as the checksum of the metadata blocks of its newer formats.
std::uint32_t lookup3Hash(
    const unsigned char* bytes, std::size_t length, std::uint32_t initialValue = 0);

/// True when the last four of the `size` bytes (at least four) are the
/// lookup3 hash of those before them, little-endian: how HDF5 closes each
/// metadata block of its newer formats.
bool endsWithItsChecksum(const unsigned char* bytes, std::size_t size);

} // namespace lumf::hdf5
