/*
 * Replaces a file in one step through POSIX calls. The caller creates a staging file, writes and
 * closes it, then either commits it over the target or discards it. The path is all that passes
 * between the calls, and an empty one means that creation failed.
 */
#include "StagingFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumf::detail {

namespace {

/// The mode a newly created file gets: 0666 without the process's umask,
/// read without changing it (setting the umask to ask is not thread-safe).
mode_t newFileMode()
{
    // The value is octal: "Umask: 0022" gives 0666 & ~0022 = 0644, which is also the fallback when
    // the line cannot be found.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

bool syncPath(const std::filesystem::path& path, int flags)
{
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    // The close comes first in the condition so that a failed flush does not leak the descriptor.
    return ::close(descriptor) == 0 && synced;
}

} // namespace

std::filesystem::path createStagingFile(const std::filesystem::path& target)
{
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        return {};
    struct stat existing { };
    const mode_t mode
        = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
    // mkostemp creates the file for its owner alone, and fchmod ignores the umask, so the full
    // mode is set here.
    const bool ready = ::fchmod(descriptor, mode) == 0;
    const bool closed = ::close(descriptor) == 0;
    const std::filesystem::path staging(name.data());
    if (!ready || !closed) {
        discardStagingFile(staging);
        return {};
    }
    return staging;
}

bool commitStagingFile(const std::filesystem::path& staging, const std::filesystem::path& target)
{
    // Flushing before the rename keeps a crash from leaving the target's name on unwritten data.
    if (!syncPath(staging, O_RDONLY) || ::rename(staging.c_str(), target.c_str()) != 0) {
        discardStagingFile(staging);
        return false;
    }
    // The rename itself becomes durable with its folder.
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

void discardStagingFile(const std::filesystem::path& staging)
{
    if (!staging.empty())
        ::unlink(staging.c_str());
}

} // namespace lumf::detail
