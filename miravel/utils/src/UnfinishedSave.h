#pragma once

#include "OwnedDescriptor.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace MIRAVEL::utils {

class FileWriteLock;

/// What a file found where the backups of a file are (FileBackup.h) is to
/// that file. Only its own backup is ever written over it: one that a user
/// who may write the file made (root, its owner, a member of its group where
/// the group may write it, anyone where everyone may), that no other user
/// may change (a regular file of one link, not writable by its group or by
/// others), whose trailer (BackupTrailer.h) names the file, and whose bytes
/// are whole. So a file that another user plants beside it in a shared
/// folder, a backup of another file of that name, one cut short or changed
/// since, never takes the file's place.
enum class BackupVerdict {
    own,
    notARegularFile,
    linkedElsewhere,
    ownerMayNotWriteTheFile,
    writableByOthers,
    noTrailer,
    namesAnotherFile,
    otherSize,
    damaged,
};

/// Whether the user `user` may write the file of `file`, or make it
/// writable: root, its owner, a member of its group where the group may
/// write it, anyone where everyone may.
bool mayWrite(uid_t user, const struct stat& file);

/// The verdict on the open file `backup` as a backup of the file of `file`,
/// reading the whole backup.
BackupVerdict judgeBackup(int backup, const struct stat& file);

/// The backup that a save of the open file `file`, named `name` (links
/// resolved), left when it did not finish: its own (BackupVerdict::own), or
/// one that would be were it readable.
struct FoundBackup {
    std::filesystem::path path;
    /// The backup open for reading; none where it is not readable.
    OwnedDescriptor backup;
    /// Why it did not open (an errno value), 0 when it did.
    int openError = 0;
    /// The number of bytes backed up.
    std::uint64_t size = 0;
};
/// Whether the open file `file` lies on a file system of this machine, whose
/// times come from this machine's clock. Only there does a reading trust a
/// folder's names read after the file last changed (LeftBackups): a file
/// server stamps its files with its own clock, which may lag this one.
bool timedByThisMachine(int file);

/// Which backups a look must find: every one a save left (a change, which
/// removes them), or only those of saves that went on to write the file (a
/// reading: a save that died before it wrote the file left it whole), which
/// lets the look trust names of folders read before (BackupNameCache.h).
enum class LeftBackups { every, ofSavesThatWroteTheFile };
std::optional<FoundBackup> findUnfinishedSave(
    int file, const std::filesystem::path& name, LeftBackups which = LeftBackups::every);

/// findUnfinishedSave of the backups of saves that wrote the open file
/// `file` of status `status`, opened by `path`, which may go through links:
/// the path of the backup.
std::optional<std::filesystem::path> unfinishedSaveOf(
    int file, const struct stat& status, const std::filesystem::path& path);

/// Rolls back every save of the file that `lock` holds that did not finish:
/// as a database rolls back its journal, the file gets the content its
/// backup kept, and the backup is removed. The write lock keeps out every
/// save, so the backup is of one that died; the lock HDF5 programs take is
/// taken exclusively (waiting until `deadline`) while the file is restored,
/// so that none reads the file meanwhile. Throws UtilsErrorOf<std::runtime_error>
/// with the reason, naming the backup, where the file may not be written,
/// the backup not read, the file not restored or the backup not removed
/// (the file is then not to be read: its content is the backup's, or a
/// mixture), and where another program has the file open.
void rollBackUnfinishedSaves(
    const FileWriteLock& lock, std::chrono::steady_clock::time_point deadline);

} // namespace MIRAVEL::utils
