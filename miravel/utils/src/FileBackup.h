#pragma once

#include "OwnedDescriptor.h"

#include <filesystem>
#include <memory>
#include <string>

namespace MIRAVEL::utils {

/// Copies every byte of the open file `from` to the start of the open file
/// `to` and cuts `to` to that length; false when a read or write fails.
bool copyFileBytes(int from, int to) noexcept;

/// A copy of a file's bytes, taken and flushed to disk before the file is
/// changed in place, in a file of an unpredictable name beside it or, where
/// its folder takes no new file, in the temporary folder. Removed when it
/// goes, unless a restore failed: it then holds the only complete copy. One
/// thread.
class FileBackup final {
public:
    /// A backup of the open file `file`, found at `path`; null (nothing left
    /// behind) when it cannot be made, the reason then in `why`.
    static std::unique_ptr<FileBackup> make(
        int file, const std::filesystem::path& path, std::string& why);
    ~FileBackup();
    FileBackup(const FileBackup&) = delete;
    FileBackup& operator=(const FileBackup&) = delete;

    /// Writes the kept bytes back into `file` (the same file, so its links,
    /// owner, group and mode stay) and flushes it; false when that fails. A
    /// file that still holds them is not written at all: a change that never
    /// began writes nothing.
    bool restore(int file) noexcept;

private:
    FileBackup(OwnedDescriptor backup, std::filesystem::path path) noexcept;

    OwnedDescriptor m_backup;
    std::filesystem::path m_path;
    bool m_keep = false;
};

} // namespace MIRAVEL::utils
