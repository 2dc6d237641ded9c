#pragma once

#include <cstdint>
#include <optional>
#include <string>

// HDF5 1.10's opening of a file decodes, before anything of ours can look,
// what its superblock names besides the root group: a driver information
// block (superblock versions 0 and 1), and the superblock extension, an
// object header whose messages say how the file keeps shared messages,
// free space, B-tree ranks, driver settings and a metadata cache image.
// It trusts their sizes and addresses. They are looked at as stored before,
// each by its row of the format table (FormatStructures.h).

namespace lumf::hdf5 {

struct StoredFile;

/// Why HDF5 must not open `file`, described before it opens it
/// (unopenedFile), for what its superblock names besides the root group, as
/// a short text that names the structure: a driver information block, a
/// damaged superblock extension, a message of the extension the table
/// refuses (a metadata cache image, driver information, a type HDF5 does
/// not know), a shared-message table that is damaged or lies at the
/// undefined address, B-tree ranks of 0, file space info that is damaged
/// or keeps free-space managers. Empty when it may; also for a file that
/// ends before its end of addresses, which HDF5's opening refuses itself.
std::string superblockFault(const StoredFile& file);

/// The HDF5 address of the superblock extension of `file`, as its
/// superblock gives it; nothing where it names none.
std::optional<std::uint64_t> superblockExtensionAddress(const StoredFile& file);

} // namespace lumf::hdf5
