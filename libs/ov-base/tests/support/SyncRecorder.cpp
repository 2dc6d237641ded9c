/*
 * Replaces fsync for the whole program: the file behind each descriptor is noted under a mutex,
 * then synced by a direct system call.
 */
#include "SyncRecorder.h"

#include <mutex>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex syncedMutex;
// Device and inode outlast a rename, so a file synced under a temporary name is found under its
// final one.
std::set<std::pair<dev_t, ino_t>> syncedFiles;

} // namespace

extern "C" int fsync(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) == 0) {
        const std::lock_guard lock(syncedMutex);
        syncedFiles.emplace(status.st_dev, status.st_ino);
    }
    // A call to fsync here would recurse.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace ov::testing {

void forgetSyncedFiles()
{
    const std::lock_guard lock(syncedMutex);
    syncedFiles.clear();
}

bool wasSynced(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return false;
    const std::lock_guard lock(syncedMutex);
    return syncedFiles.count({ status.st_dev, status.st_ino }) == 1;
}

} // namespace ov::testing
