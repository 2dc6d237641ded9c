#pragma once

#include "node/GroupOutlines.h"

#include <hdf5.h>

#include <filesystem>

// A save never lets HDF5 open a received file for writing: HDF5 decodes,
// and reworks, structures of a file it changes (free-space managers,
// shared-message indexes, a symbol table it repairs) that no check of ours
// has seen. Instead the save writes a new file of its own, into which what
// it keeps of the received one is copied, and makes its changes there. The
// received file is only read, after the checks of what the copy reads.

namespace lumf::detail {

/// The received file at `received` opened read-only through a copy of the
/// access list `access` whose metadata cache holds what a copy of it loads;
/// negative, HDF5's reason left on the error stack, where it does not open.
hid_t openReceivedFile(const std::filesystem::path& received, hid_t access);

/// A new file at `target` (emptied) in the format of the received file
/// `source`, open read-only: its superblock version (through the lowest
/// format HDF5 may write), its address and length sizes, and its root's link
/// and attribute storage settings. Noted as a file the program writes
/// (hdf5/WrittenFiles.h). Negative where HDF5 cannot create it.
hid_t createFileLike(hid_t source, const std::filesystem::path& target);

/// Checks every object of the received file `source` (open read-only) that
/// a copy reads, in one walk from its root: each object's header and
/// messages from the file's bytes before HDF5 loads it, each group's links
/// and attributes, each chunked dataset's whole chunk index (walked from
/// the file's bytes, no chunk read: the copy takes chunks as stored), and
/// each stored variable-length string. Then copies the root's links, with
/// every object below them, and its attributes into the new, empty file
/// `target` (createFileLike). Returns the groups the walk found, whose
/// copies the copy holds (GroupOutlines.h). The file is named `named` in
/// texts. Throws
/// MaterialFileErrorOf<std::runtime_error>: "Damaged <kind>: <why>" for what
/// the checks refuse, "File could not be written completely (<the
/// system's reason>)..." for a failed write.
GroupOutlines copyReceivedFile(hid_t source, hid_t target, const std::filesystem::path& named);

} // namespace lumf::detail
