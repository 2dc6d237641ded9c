#pragma once

#include <time.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// The names in the folder `folder` that begin with `prefix`, the
/// start of the names of backups (FileBackup.h). Every opening of a file
/// looks for backups beside it and in the temporary folder, so the names
/// that may be backups are kept for each folder, by its identity, with the
/// time the folder last changed and the time they were read. A list read
/// before serves:
/// - while the folder keeps the time it had then, where that time was more
///   than two seconds old at the reading (a change in the same tick of the
///   file system's clock would not show in the folder's time);
/// - when `fileChanged` is given, the time the file whose backups are looked
///   for last changed (its status change time), where the list was read
///   after it by more than the file system's clock can misplace it (a tenth
///   of a second where it keeps fractions of seconds, else two seconds),
///   whatever the folder did since. A save names
///   its backup before it writes the file, so one that wrote the file after
///   a backup named since the reading would have given the file a later
///   time; a backup named since belongs to a save that never wrote the file,
///   whose content is then whole. The busy temporary folder, which changes
///   all the time, is so read once for the files of a folder.
/// Otherwise the folder is read again; it is opened only then. None where
/// it is no folder. Safe to call from several threads.
std::vector<std::string> backupNamesIn(const std::filesystem::path& folder,
    const std::string& prefix, const timespec* fileChanged = nullptr);

/// How many times a folder's names were read so far in this process.
std::size_t backupFolderReads() noexcept;

} // namespace MIRAVEL::utils
