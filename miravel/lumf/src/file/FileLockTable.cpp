#include <lumf/FileLockTable.h>

#include <ov/base/PathText.h>

#include <condition_variable>
#include <system_error>

namespace lumf {

/// The reader-writer lock of one file, aware of which threads hold it.
struct FileLockTable::FileLock {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::thread::id, int> readers; // holds per reading thread
    bool writing = false;
    std::thread::id writer;
    int waitingWriters = 0;

    /// Whether `thread` would wait for itself. Call with `mutex` held.
    bool conflictsWithOwnHold(std::thread::id thread, bool readOnly) const
    {
        if (writing && writer == thread)
            return true;
        return !readOnly && readers.count(thread) > 0;
    }
};

FileLockTable& FileLockTable::instance()
{
    static FileLockTable table;
    return table;
}

std::wstring FileLockTable::makeKey(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path key = std::filesystem::absolute(path, error);
    if (error)
        key = path;
    // The weakly canonical form of an existing path is its canonical form;
    // asking for that first spares the weak form's own look at the path.
    std::filesystem::path canonical = std::filesystem::canonical(key, error);
    if (error)
        canonical = std::filesystem::weakly_canonical(key, error);
    if (!error)
        key = std::move(canonical);
    return ov::path_to_wstring(key.make_preferred());
}

bool FileLockTable::lock(const std::filesystem::path& path, bool readOnly)
{
    return lockKey(makeKey(path), readOnly);
}

void FileLockTable::unlock(const std::filesystem::path& path, bool readOnly, std::thread::id holder)
{
    unlockKey(makeKey(path), readOnly, holder);
}

bool FileLockTable::lockKey(const std::wstring& key, bool readOnly)
{
    const std::thread::id self = std::this_thread::get_id();
    std::shared_ptr<FileLock> fileLock;
    {
        std::lock_guard<std::mutex> tableGuard(m_mutex);
        Entry& entry = m_entries[key];
        if (!entry.lock)
            entry.lock = std::make_shared<FileLock>();
        {
            std::lock_guard<std::mutex> fileGuard(entry.lock->mutex);
            if (entry.lock->conflictsWithOwnHold(self, readOnly)) {
                if (entry.readers == 0 && entry.writers == 0)
                    m_entries.erase(key);
                return false;
            }
        }
        ++(readOnly ? entry.readers : entry.writers);
        fileLock = entry.lock;
    }
    std::unique_lock<std::mutex> fileGuard(fileLock->mutex);
    if (readOnly) {
        // A second read by a thread that reads already must not queue behind
        // a waiting writer, which in turn waits for that thread.
        if (fileLock->readers.count(self) == 0)
            fileLock->changed.wait(
                fileGuard, [&] { return !fileLock->writing && fileLock->waitingWriters == 0; });
        ++fileLock->readers[self];
    } else {
        ++fileLock->waitingWriters;
        fileLock->changed.wait(
            fileGuard, [&] { return !fileLock->writing && fileLock->readers.empty(); });
        --fileLock->waitingWriters;
        fileLock->writing = true;
        fileLock->writer = self;
    }
    return true;
}

void FileLockTable::unlockKey(const std::wstring& key, bool readOnly, std::thread::id holder)
{
    std::shared_ptr<FileLock> fileLock;
    {
        std::lock_guard<std::mutex> tableGuard(m_mutex);
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return;
        fileLock = found->second.lock;
        --(readOnly ? found->second.readers : found->second.writers);
        if (found->second.readers <= 0 && found->second.writers <= 0)
            m_entries.erase(found);
    }
    {
        std::lock_guard<std::mutex> fileGuard(fileLock->mutex);
        if (readOnly) {
            const auto hold = fileLock->readers.find(holder);
            if (hold != fileLock->readers.end() && --hold->second == 0)
                fileLock->readers.erase(hold);
        } else if (fileLock->writing && fileLock->writer == holder) {
            fileLock->writing = false;
        }
    }
    fileLock->changed.notify_all();
}

} // namespace lumf
