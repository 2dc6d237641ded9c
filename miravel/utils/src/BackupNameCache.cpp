#include "BackupNameCache.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace MIRAVEL::utils {

namespace {

/// The names of one folder that may be backups, as they were at a time the
/// folder then had.
struct FolderNames {
    dev_t device;
    ino_t inode;
    timespec changed;
    std::vector<std::string> names;
};

bool sameTime(const timespec& a, const timespec& b) noexcept
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/// Whether `name` may be a backup's: every backup's name has this in it.
bool mayBeABackup(const char* name) noexcept
{
    return std::string_view(name).find("backup.") != std::string_view::npos;
}

/// The names in the open folder `folder` that may be backups.
std::vector<std::string> readNames(int folder)
{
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

/// Whether the folder's time `changed` is old enough that a later change
/// gives it another.
bool settled(const timespec& changed) noexcept
{
    timespec now {};
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_sec - changed.tv_sec > 2;
}

std::mutex cacheMutex;
/// The folders looked at last, the latest first.
std::deque<FolderNames> cache;
constexpr std::size_t cachedFolders = 64;

/// The names of the folder of `status` that may be backups, where the
/// cache knows them as they are.
std::optional<std::vector<std::string>> cachedNames(const struct stat& status)
{
    const std::lock_guard<std::mutex> guard(cacheMutex);
    for (const FolderNames& known : cache) {
        if (known.device == status.st_dev && known.inode == status.st_ino)
            return sameTime(known.changed, status.st_mtim)
                ? std::optional<std::vector<std::string>>(known.names)
                : std::nullopt;
    }
    return std::nullopt;
}

void keepNames(const struct stat& status, const std::vector<std::string>& names)
{
    const std::lock_guard<std::mutex> guard(cacheMutex);
    std::erase_if(cache, [&](const FolderNames& known) {
        return known.device == status.st_dev && known.inode == status.st_ino;
    });
    cache.push_front({ status.st_dev, status.st_ino, status.st_mtim, names });
    if (cache.size() > cachedFolders)
        cache.pop_back();
}

} // namespace

std::vector<std::string> backupNamesIn(int folder, const std::string& prefix)
{
    struct stat status { };
    if (::fstat(folder, &status) != 0)
        return {};
    std::optional<std::vector<std::string>> names = cachedNames(status);
    if (!names) {
        names = readNames(folder);
        if (settled(status.st_mtim))
            keepNames(status, *names);
    }
    std::vector<std::string> found;
    for (const std::string& name : *names) {
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    }
    return found;
}

} // namespace MIRAVEL::utils
