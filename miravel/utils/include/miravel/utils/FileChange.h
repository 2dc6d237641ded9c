#pragma once

#include <filesystem>
#include <memory>

namespace MIRAVEL::utils {

class FileBackup;
class TemporaryFileBeside;

/// A change of the file at a path (through a symbolic link, of the file it
/// names) that keeps the file's identity: its owner, group, mode and hard
/// links. Changes go to a copy beside the file that `commit` renames over it
/// where that copy takes the file's owner, group and mode. Where it cannot,
/// where the file has other hard links, or where its folder takes no new
/// file, the file itself is changed after a backup copy, made beside it or
/// else in the temporary folder. Until committed the file is kept: a copy is
/// removed, a file changed in place is restored byte for byte and its backup
/// removed (kept only where even the restore fails). A path without a file
/// gets a new one through a copy. Owns the copy or the backup; one thread.
class FileChange final {
public:
    /// What the file to write holds at first.
    enum class Start { oldContent, empty };

    /// Throws std::runtime_error "Cannot change <path>" when the file can
    /// neither be copied with its identity nor backed up and written in
    /// place, or when its old content is to be kept and it is not writable.
    FileChange(const std::filesystem::path& path, Start start);
    /// Without a commit, restores the file.
    ~FileChange();
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

    /// The file to write, by name: the copy, or the file itself.
    const std::filesystem::path& path() const noexcept { return m_written; }
    /// Flushes the written file to disk and makes it the file at the path;
    /// false (the file as it was, nothing left behind) when that fails or
    /// was done before. Call it only after the writer has closed the file.
    bool commit() noexcept;

private:
    void restore() noexcept;

    std::filesystem::path m_written;
    std::unique_ptr<TemporaryFileBeside> m_copy;
    /// The file changed in place (a descriptor, -1 otherwise) and its backup.
    int m_file = -1;
    std::unique_ptr<FileBackup> m_backup;
    bool m_done = false;
};

} // namespace MIRAVEL::utils
