#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace MIRAVEL::utils {

/// The file at a path held open for reading, against programs that would
/// write it, for as long as the object lives: it takes the shared lock that
/// HDF5 programs take on a file they read, which keeps out those that would
/// write the file (they take it exclusively) and changes in place
/// (FileChange.h), and lets them see that the file is being read. Links are
/// followed as the system follows them. A file that a save changing it in
/// place left half-written when it died is first restored from the backup
/// that save left (its rollback copy, UnfinishedSave.h), so that what is
/// read is the content before that save. Owns its descriptor; one thread.
class FileReadLock final {
public:
    /// Opens the file at `path` and locks it, waiting up to `wait` while
    /// another program has it open for writing. Holds nothing where no
    /// regular file opens there (none at all, no permission): the caller's
    /// own opening then tells why. Throws UtilsErrorOf<std::runtime_error>
    /// "Cannot read <path>: another program has the file open for writing"
    /// when the wait ends, or with the system's reason for a lock refused;
    /// "Cannot read <path>: a save that did not finish left the file
    /// half-written; its backup <backup> holds the content it had before..."
    /// where the file cannot be restored from that backup (the process may
    /// not write the file or read the backup, or another program has the
    /// file open).
    FileReadLock(const std::filesystem::path& path, std::chrono::milliseconds wait);
    ~FileReadLock();
    FileReadLock(const FileReadLock&) = delete;
    FileReadLock& operator=(const FileReadLock&) = delete;

    bool holdsAFile() const noexcept { return m_descriptor >= 0; }
    /// Whether the open `descriptor` is of the file held.
    bool holdsFileOf(int descriptor) const noexcept;
    /// Whether the file at `path` is the file held (none is held by no path).
    bool holdsFileAt(const std::filesystem::path& path) const noexcept;
    /// The descriptor the file held is open for reading through (blocking
    /// reads are not asked for: a regular file has none); -1 where none is
    /// held. It stays the lock's, and open while it lives.
    int descriptor() const noexcept { return m_descriptor; }

private:
    int m_descriptor = -1;
    /// The status of the file held, for its identity: an open file keeps it.
    struct stat m_held { };
};

} // namespace MIRAVEL::utils
