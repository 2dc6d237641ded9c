#include "BackupNameCache.h"

#include "OwnedDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace MIRAVEL::utils {

namespace {

/// The names of one folder that may be backups, as they were when they were
/// read.
struct FolderNames {
    dev_t device;
    ino_t inode;
    /// The folder's time of last change before the reading.
    timespec changed;
    /// The system's time before the reading.
    timespec readAt;
    std::vector<std::string> names;
};

/// Whether `later` is more than two seconds after `earlier`: further apart
/// than the coarsest clock a file system keeps its times with.
bool moreThanTwoSecondsApart(const timespec& earlier, const timespec& later) noexcept
{
    return later.tv_sec - earlier.tv_sec > 2;
}

/// Whether a file whose status changed at `changed` changed before
/// `readAt` by more than its file system's clock can misplace a change. One
/// that keeps fractions of a second (a time with nanoseconds shows it) keeps
/// them to 10 ms or finer, from a clock a tick behind the system's at most;
/// one that keeps whole seconds, or two (FAT), needs more than two seconds.
bool changedWellBefore(const timespec& changed, const timespec& readAt) noexcept
{
    if (changed.tv_nsec == 0)
        return moreThanTwoSecondsApart(changed, readAt);
    constexpr long long nanoseconds = 1000000000;
    constexpr long long margin = nanoseconds / 10;
    return (readAt.tv_sec - changed.tv_sec) * nanoseconds + (readAt.tv_nsec - changed.tv_nsec)
        > margin;
}

bool sameTime(const timespec& a, const timespec& b) noexcept
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/// Whether the names `known` read are still those of the folder of
/// `status`, as backupNamesIn tells.
bool serves(const FolderNames& known, const struct stat& status, const timespec* fileChanged)
{
    if (sameTime(known.changed, status.st_mtim)
        && moreThanTwoSecondsApart(known.changed, known.readAt))
        return true;
    return fileChanged && changedWellBefore(*fileChanged, known.readAt);
}

/// Whether `name` may be a backup's: every backup's name has this in it.
bool mayBeABackup(const char* name) noexcept
{
    return std::string_view(name).find("backup.") != std::string_view::npos;
}

std::atomic<std::size_t> folderReads { 0 };

/// The names in the open folder `folder` that may be backups.
std::vector<std::string> readNames(int folder)
{
    ++folderReads;
    std::vector<std::string> names;
    const int listed = ::dup(folder);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (mayBeABackup(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    return names;
}

std::mutex cacheMutex;
/// The folders looked at last, the latest first.
std::deque<FolderNames> cache;
constexpr std::size_t cachedFolders = 64;

/// The names of the folder of `status` that may be backups, where the
/// cache knows them as they are.
std::optional<std::vector<std::string>> cachedNames(
    const struct stat& status, const timespec* fileChanged)
{
    const std::lock_guard<std::mutex> guard(cacheMutex);
    for (const FolderNames& known : cache) {
        if (known.device == status.st_dev && known.inode == status.st_ino)
            return serves(known, status, fileChanged)
                ? std::optional<std::vector<std::string>>(known.names)
                : std::nullopt;
    }
    return std::nullopt;
}

void keepNames(FolderNames read)
{
    const std::lock_guard<std::mutex> guard(cacheMutex);
    std::erase_if(cache, [&](const FolderNames& known) {
        return known.device == read.device && known.inode == read.inode;
    });
    cache.push_front(std::move(read));
    if (cache.size() > cachedFolders)
        cache.pop_back();
}

} // namespace

std::vector<std::string> backupNamesIn(
    const std::filesystem::path& folder, const std::string& prefix, const timespec* fileChanged)
{
    struct stat status { };
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    std::optional<std::vector<std::string>> names = cachedNames(status, fileChanged);
    if (!names) {
        const OwnedDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // The folder read is the one opened, whichever took the name since.
        if (!opened || ::fstat(opened.get(), &status) != 0)
            return {};
        FolderNames read { status.st_dev, status.st_ino, status.st_mtim, {}, {} };
        if (::clock_gettime(CLOCK_REALTIME, &read.readAt) != 0)
            return readNames(opened.get());
        read.names = readNames(opened.get());
        names = read.names;
        keepNames(std::move(read));
    }
    std::vector<std::string> found;
    for (const std::string& name : *names) {
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    }
    return found;
}

std::size_t backupFolderReads() noexcept
{
    return folderReads;
}

} // namespace MIRAVEL::utils
