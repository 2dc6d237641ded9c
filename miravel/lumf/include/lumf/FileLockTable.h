#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumf {

/// The process-wide rule that one material file is read by any number of
/// file objects or written by exactly one. Files are told apart by their
/// weakly canonical absolute path, so "d/../x.lumf" and a symbolic link to
/// x.lumf share one entry.
///
/// Openers wait without a time limit; a waiting writer goes before new
/// readers. A thread that already holds a file and asks for it in a
/// conflicting mode (a writer, or a reader while it writes) is refused at
/// once instead of waiting for itself; a thread that reads a file may read it
/// again without waiting. Thread-safe; nothing throws but allocation.
class FileLockTable final {
public:
    /// The one table of the process.
    static FileLockTable& instance();

    /// Waits until the file may be read (`readOnly`) or written by the
    /// calling thread. False, without waiting and without any change, when
    /// the calling thread holds the file in a conflicting mode.
    bool lock(const std::filesystem::path& path, bool readOnly);
    /// Gives up a lock taken by `holder` (the thread that called `lock`, which
    /// need not be the calling one). Nothing happens for an unknown path.
    void unlock(const std::filesystem::path& path, bool readOnly,
        std::thread::id holder = std::this_thread::get_id());
    /// The same two by the table key of the path (`makeKey`), which a holder
    /// keeps so as to give up exactly the entry it took.
    bool lockKey(const std::wstring& key, bool readOnly);
    void unlockKey(const std::wstring& key, bool readOnly,
        std::thread::id holder = std::this_thread::get_id());

    /// The table key of a path.
    static std::wstring makeKey(const std::filesystem::path& path);

    FileLockTable() = default;
    FileLockTable(const FileLockTable&) = delete;
    FileLockTable& operator=(const FileLockTable&) = delete;

private:
    struct FileLock;
    struct Entry {
        int readers = 0;
        int writers = 0;
        std::shared_ptr<FileLock> lock;
    };

    std::mutex m_mutex;
    std::map<std::wstring, Entry> m_entries;
};

} // namespace lumf
