#pragma once

#include "OwnedDescriptor.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace MIRAVEL::utils {

/// The file at a path, open and locked against other writers for as long as
/// the object lives: an open-file-description lock, which the system drops
/// when the process dies and which closing another descriptor of the file
/// (the one a library opens by name) leaves alone. Links are followed as
/// ProtectedLinks.h allows. A file the process may only read, to be replaced
/// as a whole, is held with a shared lock: it still keeps out writers that
/// change the file, and two that replace it end as if one came after the
/// other. One thread.
class FileWriteLock final {
public:
    /// Opens and locks the file at `path`, waiting until `deadline` while
    /// another program holds it; no descriptor when there is no file at the
    /// path.
    /// When a file was renamed over the locked one meanwhile, locks that one
    /// instead. Throws UtilsErrorOf<std::runtime_error> with the reason: "another
    /// program is changing the file", a link not followed, no regular file,
    /// or the system's error text.
    FileWriteLock(
        const std::filesystem::path& path, std::chrono::steady_clock::time_point deadline);

    /// The open file, -1 without one.
    int descriptor() const noexcept { return m_descriptor.get(); }
    bool exists() const noexcept { return bool(m_descriptor); }
    /// Whether the descriptor is open for writing.
    bool writable() const noexcept { return m_writable; }
    /// Why the file did not open for writing (an errno value), 0 when it did.
    int writeError() const noexcept { return m_writeError; }
    /// The file's own name: links resolved.
    const std::filesystem::path& file() const noexcept { return m_file; }
    /// The file's status when locked.
    const struct stat& status() const noexcept { return m_status; }

private:
    OwnedDescriptor m_descriptor;
    std::filesystem::path m_file;
    struct stat m_status { };
    bool m_writable = false;
    int m_writeError = 0;
};

} // namespace MIRAVEL::utils
