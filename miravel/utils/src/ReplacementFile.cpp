#include "ReplacementFile.h"

#include "SameFile.h"

#include <miravel/utils/UtilsError.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

[[noreturn]] void refuseReplacement(const std::filesystem::path& folder, int error)
{
    throw UtilsErrorOf<std::runtime_error>(
        "no new file can be made in " + folder.string() + ": " + std::strerror(error));
}

} // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target)
    : m_target(target.filename().string())
{
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    m_folder = OwnedDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder)
        refuseReplacement(folder, errno);
    // Appended piecewise: GCC 12 at -O3 takes "." + string for an overlapping copy.
    std::string name = ".";
    name += m_target;
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    m_descriptor = OwnedDescriptor(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!m_descriptor)
        refuseReplacement(folder, errno);
    m_path = pattern;
    m_name = m_path.filename().string();
    // Made by name: it must have landed in the folder held open, which the
    // rename goes through.
    if (!isNamed(m_name)) {
        ::unlink(pattern.c_str());
        refuseReplacement(folder, EXDEV);
    }
}

ReplacementFile::~ReplacementFile()
{
    // Only a name that still is this file is ours to remove.
    if (!m_replaced && isNamed(m_name))
        ::unlinkat(m_folder.get(), m_name.c_str(), 0);
}

bool ReplacementFile::isNamed(const std::string& name) const noexcept
{
    struct stat named { };
    struct stat own { };
    return ::fstatat(m_folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(m_descriptor.get(), &own) == 0 && sameFile(named, own);
}

bool ReplacementFile::renameOverTarget(Over over) const noexcept
{
    if (over == Over::anything)
        return ::renameat(m_folder.get(), m_name.c_str(), m_folder.get(), m_target.c_str()) == 0;
    if (::renameat2(
            m_folder.get(), m_name.c_str(), m_folder.get(), m_target.c_str(), RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a second name, which is
    // refused over an existing one just the same.
    if (::linkat(m_folder.get(), m_name.c_str(), m_folder.get(), m_target.c_str(), 0) != 0)
        return false;
    ::unlinkat(m_folder.get(), m_name.c_str(), 0);
    return true;
}

bool ReplacementFile::replaceTarget(Over over, std::string& why) noexcept
{
    if (m_replaced) {
        why = "already done";
        return false;
    }
    if (::fsync(m_descriptor.get()) != 0) {
        why = std::string("cannot write the new file to disk: ") + std::strerror(errno);
        return false;
    }
    if (!isNamed(m_name)) {
        why = "another program moved the new file away";
        return false;
    }
    if (!renameOverTarget(over)) {
        why = errno == EEXIST ? "another program made the file meanwhile"
                              : std::string("cannot rename the new file: ") + std::strerror(errno);
        return false;
    }
    m_replaced = true;
    if (!isNamed(m_target)) {
        why = "another program replaced the new file while it took the file's place";
        return false;
    }
    // The rename itself is only durable once the folder is synced.
    ::fsync(m_folder.get());
    return true;
}

} // namespace MIRAVEL::utils
