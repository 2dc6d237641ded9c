#include <miravel/utils/TemporaryFile.h>

#include <miravel/utils/UtilsError.h>

#include "NewFileMode.h"
#include "ReplacementFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace MIRAVEL::utils {

namespace {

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
{
    const std::string refusal = "Cannot create a temporary file beside " + target.string();
    try {
        m_file = std::make_unique<ReplacementFile>(target);
    } catch (const UtilsError& error) {
        throw UtilsErrorOf<std::runtime_error>(refusal + ": " + error.what());
    }
    // The file keeps the owner, group and permissions of the file it
    // replaces as far as we may give them, or gets those of an ordinary new
    // file.
    const int fd = m_file->descriptor();
    struct stat existing { };
    const bool replaces = ::stat(target.c_str(), &existing) == 0;
    if (replaces)
        takeOwnerAndGroup(fd, existing);
    if (::fchmod(fd, replaces ? (existing.st_mode & 07777) : newFileMode()) != 0)
        throw UtilsErrorOf<std::runtime_error>(
            refusal + ": its mode cannot be set: " + std::strerror(errno));
}

TemporaryFileBeside::~TemporaryFileBeside() = default;

const std::filesystem::path& TemporaryFileBeside::path() const noexcept
{
    return m_file->path();
}

bool TemporaryFileBeside::commit() noexcept
{
    std::string why;
    return m_file->replaceTarget(ReplacementFile::Over::anything, why);
}

} // namespace MIRAVEL::utils
