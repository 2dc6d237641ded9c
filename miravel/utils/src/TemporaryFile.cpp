#include "TemporaryFile.h"

#include <miravel/utils/UtilsError.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace MIRAVEL::utils {

TemporaryFileBeside::TemporaryFileBeside(const std::filesystem::path& target)
    : m_target(target)
{
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot create a temporary file beside " + target.string());
    // The file keeps the permissions an ordinary new file would get, or
    // those of the file it replaces.
    struct stat existing { };
    ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    ::close(fd);
    m_temporary = pattern;
}

TemporaryFileBeside::~TemporaryFileBeside()
{
    if (!m_done)
        ::unlink(m_temporary.c_str());
}

bool TemporaryFileBeside::commit() noexcept
{
    m_done = true;
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is synced.
    const std::filesystem::path folder = m_temporary.parent_path();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace MIRAVEL::utils
