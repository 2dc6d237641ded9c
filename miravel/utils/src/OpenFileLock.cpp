#include "OpenFileLock.h"

#include <miravel/utils/UtilsError.h>

#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace MIRAVEL::utils {

namespace {

/// Whether `operation` took the lock; false while another open file
/// description holds one that conflicts.
bool tryOpenFileLock(int descriptor, int operation)
{
    for (;;) {
        if (::flock(descriptor, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno == ENOSYS)
            return true;
        throw UtilsErrorOf<std::runtime_error>(
            std::string("cannot lock the file: ") + std::strerror(errno));
    }
}

/// Why an exclusive lock was not had: a shared one would be had only when
/// the others merely read the file. The lock taken to find out is given up.
std::string holdersOf(int descriptor, OpenFileLock wanted)
{
    if (wanted == OpenFileLock::exclusive && tryOpenFileLock(descriptor, LOCK_SH)) {
        ::flock(descriptor, LOCK_UN);
        return "another program has the file open";
    }
    return "another program has the file open for writing";
}

} // namespace

void lockOpenFile(int descriptor, OpenFileLock lock, std::chrono::steady_clock::time_point deadline)
{
    const int operation = lock == OpenFileLock::exclusive ? LOCK_EX : LOCK_SH;
    while (!tryOpenFileLock(descriptor, operation)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw UtilsErrorOf<std::runtime_error>(holdersOf(descriptor, lock));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace MIRAVEL::utils
