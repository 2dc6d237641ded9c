#include "UnfinishedSave.h"

#include "BackupNameCache.h"
#include "BackupTrailer.h"
#include "FileBackup.h"
#include "FileWriteLock.h"
#include "OpenFileLock.h"
#include "SameFile.h"

#include <miravel/utils/UtilsError.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace MIRAVEL::utils {

namespace {

[[noreturn]] void refuse(const std::string& reason)
{
    throw UtilsErrorOf<std::runtime_error>(reason);
}

/// Whether the user `user` is a member of the group `group`, as the
/// system's user and group lists tell.
bool isMemberOf(uid_t user, gid_t group)
{
    std::vector<char> buffer(16 * 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == group)
        return true;
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        if (count <= int(groups.size()))
            return false;
        groups.resize(std::size_t(count));
    }
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

/// The verdict on what the status `backup` tells of a backup of the file of
/// `file`: `own` where its holder may be trusted with the file.
BackupVerdict judgeHolder(const struct stat& backup, const struct stat& file)
{
    if (!S_ISREG(backup.st_mode))
        return BackupVerdict::notARegularFile;
    // Another link would let someone keep a name for it after it is gone.
    if (backup.st_nlink != 1)
        return BackupVerdict::linkedElsewhere;
    if (!mayWrite(backup.st_uid, file))
        return BackupVerdict::ownerMayNotWriteTheFile;
    if ((backup.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return BackupVerdict::writableByOthers;
    return BackupVerdict::own;
}

/// The backup `name` in the open folder `folder` where it is the own one of
/// the file of `file`, or would be were it readable.
std::optional<FoundBackup> ownBackupIn(int folder, const std::string& name, const struct stat& file)
{
    // Judged by its name first, so that another user's file is never opened.
    struct stat named { };
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || judgeHolder(named, file) != BackupVerdict::own)
        return std::nullopt;
    FoundBackup found;
    found.backup = OwnedDescriptor(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!found.backup) {
        if (errno != EACCES)
            return std::nullopt;
        found.openError = errno;
        return found;
    }
    struct stat opened { };
    if (::fstat(found.backup.get(), &opened) != 0 || !sameFile(opened, named)
        || judgeBackup(found.backup.get(), file) != BackupVerdict::own)
        return std::nullopt;
    found.size = std::uint64_t(opened.st_size) - BackupTrailer::length;
    return found;
}

/// A name of the open file `file` of status `status`, opened by `path`, in
/// the folder that holds it, where its backups are looked for: the path
/// itself where its last part is no link and it names the file still (the
/// folder it names is the one the system went to, whatever links lead there
/// and however its ".." parts go, and asking the system for the name costs
/// more); else the name the system tells for the descriptor, links
/// resolved, else as the path says.
std::filesystem::path resolvedName(
    int file, const struct stat& status, const std::filesystem::path& path)
{
    struct stat named { };
    std::error_code unknownFolder;
    if (::lstat(path.c_str(), &named) == 0 && !S_ISLNK(named.st_mode) && sameFile(named, status)) {
        std::filesystem::path spelled = std::filesystem::absolute(path, unknownFolder);
        if (!unknownFolder)
            return spelled;
    }
    std::array<char, 4096> name {};
    const std::string entry = "/proc/self/fd/" + std::to_string(file);
    const ssize_t length = ::readlink(entry.c_str(), name.data(), name.size() - 1);
    if (length > 0 && name[0] == '/')
        return std::string(name.data(), std::size_t(length));
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

/// The beginning of every reason about the backup at `path`.
std::string leftBy(const std::filesystem::path& path)
{
    return "a save that did not finish left the file half-written; its backup " + path.string()
        + " holds the content it had before";
}

} // namespace

bool mayWrite(uid_t user, const struct stat& file)
{
    if (user == 0 || user == file.st_uid || (file.st_mode & S_IWOTH) != 0)
        return true;
    return (file.st_mode & S_IWGRP) != 0 && isMemberOf(user, file.st_gid);
}

BackupVerdict judgeBackup(int backup, const struct stat& file)
{
    struct stat status { };
    if (::fstat(backup, &status) != 0)
        return BackupVerdict::notARegularFile;
    const BackupVerdict holder = judgeHolder(status, file);
    if (holder != BackupVerdict::own)
        return holder;
    std::array<char, BackupTrailer::length> end {};
    if (std::uint64_t(status.st_size) < BackupTrailer::length
        || ::pread(backup, end.data(), end.size(), status.st_size - off_t(end.size()))
            != ssize_t(end.size()))
        return BackupVerdict::noTrailer;
    const std::optional<BackupTrailer> trailer = BackupTrailer::read(end.data());
    if (!trailer)
        return BackupVerdict::noTrailer;
    if (!trailer->names(file))
        return BackupVerdict::namesAnotherFile;
    if (trailer->size != std::uint64_t(status.st_size) - BackupTrailer::length)
        return BackupVerdict::otherSize;
    BackupChecksum checksum;
    std::vector<char> buffer(64 * 1024);
    for (std::uint64_t offset = 0; offset < trailer->size;) {
        const std::size_t wanted
            = std::size_t(std::min<std::uint64_t>(buffer.size(), trailer->size - offset));
        const ssize_t got = ::pread(backup, buffer.data(), wanted, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return BackupVerdict::damaged;
        checksum.add(buffer.data(), std::size_t(got));
        offset += std::uint64_t(got);
    }
    return checksum.value() == trailer->checksum ? BackupVerdict::own : BackupVerdict::damaged;
}

// ext2 to ext4, XFS, Btrfs, tmpfs, overlay, F2FS and ZFS; what is not known
// to be local is taken for shared.
bool timedByThisMachine(int file)
{
    struct statfs system { };
    if (::fstatfs(file, &system) != 0)
        return false;
    constexpr std::array<unsigned long, 7> localSystems { 0xEF53ul, 0x58465342ul, 0x9123683Eul,
        0x01021994ul, 0x794C7630ul, 0xF2F52010ul, 0x2FC12FC1ul };
    return std::find(
               localSystems.begin(), localSystems.end(), static_cast<unsigned long>(system.f_type))
        != localSystems.end();
}

std::optional<FoundBackup> findUnfinishedSave(
    int file, const std::filesystem::path& name, LeftBackups which)
{
    struct stat status { };
    if (::fstat(file, &status) != 0)
        return std::nullopt;
    const timespec* fileChanged
        = which == LeftBackups::ofSavesThatWroteTheFile && timedByThisMachine(file)
        ? &status.st_ctim
        : nullptr;
    for (const BackupPlace& place : backupPlacesOf(name, status)) {
        std::vector<std::string> candidates
            = backupNamesIn(place.folder, place.namePrefix, fileChanged);
        std::erase_if(candidates, [&](const std::string& candidate) {
            return candidate.size() != place.namePrefix.size() + backupNameEndLength;
        });
        // Most folders hold none: they are opened only for a candidate, which
        // is judged by its own identity and trailer, whatever folder holds it.
        if (candidates.empty())
            continue;
        const OwnedDescriptor folder(
            ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder)
            continue;
        for (const std::string& candidate : candidates) {
            std::optional<FoundBackup> found = ownBackupIn(folder.get(), candidate, status);
            if (found) {
                found->path = place.folder / candidate;
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> unfinishedSaveOf(
    int file, const struct stat& status, const std::filesystem::path& path)
{
    const std::optional<FoundBackup> found = findUnfinishedSave(
        file, resolvedName(file, status, path), LeftBackups::ofSavesThatWroteTheFile);
    if (!found)
        return std::nullopt;
    return found->path;
}

void rollBackUnfinishedSaves(
    const FileWriteLock& lock, std::chrono::steady_clock::time_point deadline)
{
    if (!lock.exists())
        return;
    const int file = lock.descriptor();
    while (std::optional<FoundBackup> found = findUnfinishedSave(file, lock.file())) {
        if (!found->backup)
            refuse(leftBy(found->path) + " but cannot be read: " + std::strerror(found->openError));
        if (!lock.writable())
            refuse(leftBy(found->path) + "; an opening that may write the file restores it");
        lockOpenFile(file, OpenFileLock::exclusive, deadline);
        const std::unique_ptr<FileBackup> backup
            = FileBackup::adopt(std::move(found->backup), found->path, found->size);
        if (!backup->restore(file))
            refuse(leftBy(found->path)
                + ", and the file cannot be restored from it: " + std::strerror(errno));
        if (!backup->remove())
            refuse("the file was restored from the backup " + found->path.string()
                + " of a save that did not finish, which cannot be removed: "
                + std::strerror(errno));
        ::flock(file, LOCK_UN);
    }
}

} // namespace MIRAVEL::utils
