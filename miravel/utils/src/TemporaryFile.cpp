#include <miravel/utils/TemporaryFile.h>

#include <miravel/utils/UtilsError.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace MIRAVEL::utils {

namespace {

/// The mode a newly created file gets: 0666 without the process's umask,
/// read without changing it (setting the umask to ask is not thread-safe).
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

/// Gives the file the owner and group of `existing`, or at least its group
/// (one we belong to): a file shared by a group stays writable for it even
/// where its owner cannot be kept. A caller that must keep both checks the
/// file's status. Before the mode, since a change of owner clears the set-id
/// bits.
void takeOwnerAndGroup(int fd, const struct stat& existing)
{
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
}

} // namespace

TemporaryFileBeside::TemporaryFileBeside(const std::filesystem::path& target)
    : m_target(target)
{
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Appended piecewise: GCC 12 at -O3 takes "." + string for an overlapping copy.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot create a temporary file beside " + target.string());
    // The file keeps the owner, group and permissions of the file it
    // replaces as far as we may give them, or gets those of an ordinary new
    // file.
    struct stat existing { };
    const bool replaces = ::stat(target.c_str(), &existing) == 0;
    if (replaces)
        takeOwnerAndGroup(fd, existing);
    const bool ready = ::fchmod(fd, replaces ? (existing.st_mode & 07777) : newFileMode()) == 0;
    if (::close(fd) != 0 || !ready) {
        ::unlink(pattern.c_str());
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot create a temporary file beside " + target.string());
    }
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
