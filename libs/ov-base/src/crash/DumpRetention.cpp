#include "crash/DumpRetention.h"

#include "crash/DumpName.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::crash {

namespace {

struct OldestDump {
    std::size_t count = 0;
    std::int64_t key = 0;
    char name[256] = {};
};

bool isOwnRegularFile(int folderFd, const char* name)
{
    struct stat status { };
    return ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid();
}

// Directory entries are read with getdents64 into a fixed buffer: opendir
// would allocate, and this runs on the crash path.
OldestDump findOldestDump(int folderFd)
{
    OldestDump oldest;
    if (::lseek(folderFd, 0, SEEK_SET) != 0)
        return oldest;
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const ssize_t size = ::getdents64(folderFd, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return oldest;
        for (ssize_t offset = 0; offset < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            DumpTime time {};
            if (!parseDumpFileName(entry->d_name, time)
                || !isOwnRegularFile(folderFd, entry->d_name))
                continue;
            // Strictly earlier only: on a tie the first listed stays.
            if (oldest.count++ == 0 || time.sortKey() < oldest.key) {
                oldest.key = time.sortKey();
                // A bounded copy that always ends the name (strncpy may not).
                const std::size_t length = ::strnlen(entry->d_name, sizeof oldest.name - 1);
                std::memcpy(oldest.name, entry->d_name, length);
                oldest.name[length] = '\0';
            }
        }
    }
}

} // namespace

void keepNewestDumps(const char* folder, std::size_t keep)
{
    const int folderFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    for (;;) {
        const OldestDump oldest = findOldestDump(folderFd);
        if (oldest.count <= keep || ::unlinkat(folderFd, oldest.name, 0) != 0)
            break;
    }
    ::close(folderFd);
}

} // namespace ov::crash
