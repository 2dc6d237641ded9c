#pragma once

#include <hdf5.h>

#include <cstddef>
#include <filesystem>

// A save never lets HDF5 open a received file for writing: HDF5 decodes,
// and reworks, structures of a file it changes (free-space managers,
// shared-message indexes, a symbol table it repairs) that no check of ours
// has seen. Instead the save writes a new file of its own, into which what
// it keeps of the received one is copied, and makes its changes there. The
// received file is only read, after the checks of what the copy reads.

namespace lumf::detail {

/// The size of the metadata caches of the received file and of its copy.
/// A copy loads every header and index of both files, and the walk before
/// it those of the received one; with HDF5's default cache (2 MiB at
/// first) the copy keeps evicting what it wrote and loading again what the
/// walk loaded. The cache grows only with what is loaded.
inline constexpr std::size_t copyCacheBytes = std::size_t(64) << 20;

/// Sets the metadata cache of the file access list `access` to start at
/// copyCacheBytes; false where HDF5 refuses.
bool holdsAWholeCopy(hid_t access);

/// The received file at `received` opened read-only through a copy of the
/// access list `access` whose cache holds a whole copy (holdsAWholeCopy);
/// negative, HDF5's reason left on the error stack, where it does not open.
hid_t openReceivedFile(const std::filesystem::path& received, hid_t access);

/// A new file at `target` (emptied) in the format of the received file
/// `source`, open read-only: its superblock version (through the lowest
/// format HDF5 may write), its address and length sizes, and its root's link
/// and attribute storage settings. Noted as a file the program writes
/// (hdf5/WrittenFiles.h). Negative where HDF5 cannot create it.
hid_t createFileLike(hid_t source, const std::filesystem::path& target);

/// Checks every object of the received file `source` (open read-only, its
/// groups read by the eager opening) that a copy reads: each group's links
/// and attributes, each dataset's and named datatype's header and messages,
/// each chunked dataset's chunk index through the program's own reader, and
/// each stored variable-length string. Then copies the root's links, with
/// every object below them, and its attributes into the new, empty file
/// `target` (createFileLike). The file is named `named` in texts. Throws
/// MaterialFileErrorOf<std::runtime_error>: "Damaged <kind>: <why>" for what
/// the checks refuse, "File could not be written completely (<the
/// system's reason>)..." for a failed write.
void copyReceivedFile(hid_t source, hid_t target, const std::filesystem::path& named);

} // namespace lumf::detail
