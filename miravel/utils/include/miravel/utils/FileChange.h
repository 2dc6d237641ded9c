#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace MIRAVEL::utils {

class FileBackup;
class FileWriteLock;
class ReplacementFile;

/// A change of the file at a path (through a symbolic link, of the file it
/// names) that keeps the file's identity: its owner, group, mode and hard
/// links. Changes go to a copy beside the file that `commit` renames over it
/// where that copy takes the file's owner, group and mode. Where it cannot,
/// where the file has other hard links, or where its folder takes no new
/// file, changes go to a scratch file (beside it or else in the temporary
/// folder) whose bytes `commit` writes over the file itself, after a backup
/// copy from which a failed write restores it. Either way the file is not
/// written before the commit: until then a writer may read it as it is
/// (originalPath), and a change that is not committed leaves it untouched.
/// A path without a file gets a new one through a copy.
///
/// One writer at a time: the file is locked from the start of the change to
/// its end (FileWriteLock.h), so a second change waits for the first and then
/// starts from its result, or is refused. The change also holds the lock
/// that HDF5 programs take on a file they have open (OpenFileLock.h): shared
/// while a copy is made and takes the file's place, so that none writes the
/// file meanwhile, and exclusive while the file is changed in place, so that
/// none reads or writes it; it waits for them the same time. A path with
/// anything after a file's name, even a trailing slash, is refused as the
/// system refuses it. A symbolic link in a sticky folder that everyone may
/// write is followed only when it belongs to the user or to the folder's
/// owner. The copy stays the writer's own until it has taken the file's
/// place; then it gets the file's owner through its descriptor.
/// Owns the lock, the copy or the backup; one thread.
class FileChange final {
public:
    /// What the file to write holds at first.
    enum class Start { oldContent, empty };

    /// How long a change waits for another program's change of the file.
    static constexpr std::chrono::milliseconds defaultWait { 3000 };

    /// Throws std::runtime_error "Cannot change <path>: <reason>" when
    /// another program still changes the file after `wait` ("another program
    /// is changing the file"), still has it open through HDF5 ("another
    /// program has the file open for writing", or "... has the file open"
    /// where it only reads a file to be changed in place), when a link is
    /// not followed, when the path goes on after a file ("Not a directory"),
    /// or when the file can neither be copied with its identity nor backed
    /// up and written in place, or its old content is to be kept and it is
    /// not writable. The file is then as it was.
    FileChange(const std::filesystem::path& path, Start start,
        std::chrono::milliseconds wait = defaultWait);
    /// Without a commit, restores the file.
    ~FileChange();
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

    /// The file to write, by a name that stays it whatever happens to the
    /// names in its folder: the copy, or the scratch file. Never the file
    /// at the path itself.
    const std::filesystem::path& path() const noexcept { return m_written; }
    /// The file at the path as it was when the change began, by a name that
    /// stays it (the change holds it open): to be read, never written. Empty
    /// when the change makes a new file.
    const std::filesystem::path& originalPath() const noexcept { return m_original; }
    /// True when there was no file at the path: the change makes one, and
    /// its commit fails where another program made one meanwhile.
    bool makesFile() const noexcept { return m_makesFile; }
    /// Flushes the written file to disk and makes it the file at the path;
    /// false (the file as it was, nothing left behind) when that fails or
    /// was done before, the reason then in `failure`. Call it only after the
    /// writer has closed the file.
    bool commit() noexcept;
    /// Why the commit failed; empty before and after one that succeeded.
    const std::string& failure() const noexcept { return m_failure; }

private:
    void restore() noexcept;
    bool giveCopyItsOwner() noexcept;
    bool writeOverFile() noexcept;

    std::unique_ptr<FileWriteLock> m_lock;
    std::filesystem::path m_written;
    std::filesystem::path m_original;
    std::unique_ptr<ReplacementFile> m_copy;
    /// The new content of a file changed in place, until the commit.
    std::unique_ptr<ReplacementFile> m_scratch;
    /// The owner and mode the copy gets: -1 for a new file, which keeps its maker.
    long long m_owner = -1;
    unsigned m_mode = 0;
    std::unique_ptr<FileBackup> m_backup;
    std::string m_failure;
    bool m_makesFile = false;
    bool m_done = false;
};

} // namespace MIRAVEL::utils
