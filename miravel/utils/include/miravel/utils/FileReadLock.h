#pragma once

#include <chrono>
#include <filesystem>

namespace MIRAVEL::utils {

/// The file at a path held open for reading, against programs that would
/// write it, for as long as the object lives: it takes the shared lock that
/// HDF5 programs take on a file they read, which keeps out those that would
/// write the file (they take it exclusively) and changes in place
/// (FileChange.h), and lets them see that the file is being read. Links are
/// followed as the system follows them. Owns its descriptor; one thread.
class FileReadLock final {
public:
    /// Opens the file at `path` and locks it, waiting up to `wait` while
    /// another program has it open for writing. Holds nothing where no
    /// regular file opens there (none at all, no permission): the caller's
    /// own opening then tells why. Throws UtilsErrorOf<std::runtime_error>
    /// "Cannot read <path>: another program has the file open for writing"
    /// when the wait ends, or with the system's reason for a lock refused.
    FileReadLock(const std::filesystem::path& path, std::chrono::milliseconds wait);
    ~FileReadLock();
    FileReadLock(const FileReadLock&) = delete;
    FileReadLock& operator=(const FileReadLock&) = delete;

    bool holdsAFile() const noexcept { return m_descriptor >= 0; }
    /// Whether the open `descriptor` is of the file held.
    bool holdsFileOf(int descriptor) const noexcept;

private:
    int m_descriptor = -1;
};

} // namespace MIRAVEL::utils
