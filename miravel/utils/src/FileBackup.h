#pragma once

#include "OwnedDescriptor.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// Copies every byte of the open file `from` to the start of the open file
/// `to` and cuts `to` to that length; false when a read or write fails.
bool copyFileBytes(int from, int to) noexcept;

/// A folder where the backup of a file may be, and how the names of its
/// backups there begin; each name ends in `backupNameEndLength` letters and
/// digits, chosen at random.
struct BackupPlace {
    std::filesystem::path folder;
    std::string namePrefix;
};
inline constexpr std::size_t backupNameEndLength = 6;

/// Where backups of the file of `status`, named `file` (links resolved), are
/// made and found, in that order: beside it as ".<name>.backup.XXXXXX", where
/// it stays on the same disk and a user sees whose it is; else in the
/// temporary folder as ".miravel-backup.<device>.<inode>.XXXXXX", which names
/// the file by its identity, as no name of the file is known there. That
/// one is found by openings whose temporary folder (TMPDIR) is the saver's,
/// and outlives a program that dies, not a restart that empties the folder.
/// One beside the file is found through the name the save was given: an
/// opening through a hard link in another folder does not see it.
std::vector<BackupPlace> backupPlacesOf(
    const std::filesystem::path& file, const struct stat& status);

/// A copy of a file's bytes, taken before the file is changed in place, and
/// its rollback copy: a save that dies before its change is on the disk
/// leaves it behind, and the next opening restores the file from it
/// (UnfinishedSave.h). So it is complete and on the disk, with its name in
/// its folder, before the file changes: it is filled as a file without a
/// name and named only then, where the file system allows (else a save
/// killed while it is filled leaves a part that no opening uses), and ends
/// in a BackupTrailer naming the file. It is removed when it goes (after the
/// file's new content is on the disk, and the removal too), unless a
/// restore failed: it then holds the only complete copy. Made 0600: no
/// other user may change it. One thread.
class FileBackup final {
public:
    /// A backup of the open file `file`, named `path` (links resolved),
    /// made in the first of its backupPlacesOf that takes one; null (nothing
    /// left behind) when it cannot be made, the reason then in `why`.
    static std::unique_ptr<FileBackup> make(
        int file, const std::filesystem::path& path, std::string& why);
    /// The backup `backup`, named `path`, of `size` bytes before its trailer,
    /// that a save which did not finish left, found as the file's own.
    static std::unique_ptr<FileBackup> adopt(
        OwnedDescriptor backup, std::filesystem::path path, std::uint64_t size);
    ~FileBackup();
    FileBackup(const FileBackup&) = delete;
    FileBackup& operator=(const FileBackup&) = delete;

    /// Writes the kept bytes back into `file` (the same file, so its links,
    /// owner, group and mode stay) and flushes it; false when that fails. A
    /// file that still holds them is not written at all: a change that never
    /// began writes nothing.
    bool restore(int file) noexcept;
    /// Removes the backup and flushes its folder, so that it does not come
    /// back after a power cut and take away a change made since; false (the
    /// reason in errno) when it cannot be removed.
    bool remove() noexcept;
    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    FileBackup(OwnedDescriptor backup, std::filesystem::path path, std::uint64_t size) noexcept;

    OwnedDescriptor m_backup;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    bool m_keep = false;
    bool m_removed = false;
};

} // namespace MIRAVEL::utils
