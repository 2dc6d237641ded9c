#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The size of a value's elements and their number, as the datatype and
// dataspace messages of a dataset or attribute store them. HDF5 1.10 copies
// that many bytes of stored data and fill values without comparing them
// with what is stored.

namespace lumf::hdf5 {

struct HeaderMessage;

/// The type of a dataspace message.
inline constexpr unsigned dataspaceMessageType = 0x01;
/// The type of a datatype message.
inline constexpr unsigned datatypeMessageType = 0x03;

/// The bytes the datatype stored in the `size` bytes at `data` takes, the
/// types it holds (members, base types) included, as HDF5 1.10 decodes it,
/// which reads each field without comparing it with the message's end.
/// Nothing when a field runs past `size` (a name without its end
/// included), a type is of a version or class HDF5 1.10 does not know, or
/// types nest more than 64 deep.
std::optional<std::size_t> storedDatatypeLength(const unsigned char* data, std::size_t size);

/// The size in bytes of one element of the datatype message `datatype`, as
/// stored (a variable-length type's stored reference included); nothing
/// when the message does not hold the type (storedDatatypeLength).
std::optional<std::uint64_t> storedElementSize(const HeaderMessage& datatype);

/// The number of elements the dataspace message `dataspace` declares, of a
/// file whose lengths are `lengthSize` bytes wide: 1 for a scalar, 0 for a
/// null dataspace, the largest number where the product of its extents
/// overflows. Nothing when it is of a version or kind HDF5 1.10 does not
/// know, of more than 32 dimensions, or a field runs past the message.
std::optional<std::uint64_t> storedElementCount(
    const HeaderMessage& dataspace, std::size_t lengthSize);

} // namespace lumf::hdf5
