#include "FileWriteLock.h"

#include "ProtectedLinks.h"
#include "SameFile.h"

#include <miravel/utils/UtilsError.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace MIRAVEL::utils {

namespace {

[[noreturn]] void refuseLock(const std::string& reason)
{
    throw UtilsErrorOf<std::runtime_error>(reason);
}

/// Takes the lock on the whole file; false while another open file
/// description holds a conflicting one.
bool tryLock(int descriptor, bool writable)
{
    struct flock lock { };
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        refuseLock(std::string("cannot lock the file: ") + std::strerror(errno));
    }
}

} // namespace

FileWriteLock::FileWriteLock(
    const std::filesystem::path& path, std::chrono::steady_clock::time_point deadline)
{
    const auto pause = std::chrono::milliseconds(20);
    for (;;) {
        m_file = followProtectedLinks(path);
        // The name has no link left; one that appears there now is not
        // followed but looked at again.
        m_descriptor = OwnedDescriptor(::open(m_file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        m_writable = bool(m_descriptor);
        m_writeError = m_writable ? 0 : errno;
        if (!m_writable && errno != ENOENT && errno != ELOOP)
            m_descriptor
                = OwnedDescriptor(::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!m_descriptor) {
            if (errno == ENOENT)
                return;
            if (errno != ELOOP || std::chrono::steady_clock::now() >= deadline)
                refuseLock(std::strerror(errno));
            std::this_thread::sleep_for(pause);
            continue;
        }
        if (::fstat(m_descriptor.get(), &m_status) != 0)
            refuseLock(std::strerror(errno));
        if (!S_ISREG(m_status.st_mode))
            refuseLock("not a regular file");
        while (!tryLock(m_descriptor.get(), m_writable)) {
            if (std::chrono::steady_clock::now() >= deadline)
                refuseLock("another program is changing the file");
            std::this_thread::sleep_for(pause);
        }
        // A writer before us may have renamed its new file over the one we
        // waited for: that one is the file now.
        struct stat named { };
        if (::lstat(m_file.c_str(), &named) == 0 && sameFile(named, m_status)) {
            if (::fstat(m_descriptor.get(), &m_status) != 0)
                refuseLock(std::strerror(errno));
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            refuseLock("another program is changing the file");
    }
}

} // namespace MIRAVEL::utils
