#include "ProtectedLinks.h"

#include <miravel/utils/UtilsError.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace MIRAVEL::utils {

namespace {

/// As many links as the kernel follows in one lookup.
constexpr int maximumLinks = 40;

[[noreturn]] void refuseLink(const std::filesystem::path& link, const std::string& reason)
{
    throw UtilsErrorOf<std::runtime_error>(link.string() + ": " + reason);
}

/// Whether the user may follow the link of `link` status in `folder`.
bool mayFollow(const struct stat& link, const std::filesystem::path& folder)
{
    struct stat status { };
    if (::stat(folder.c_str(), &status) != 0)
        refuseLink(folder, std::strerror(errno));
    const bool shared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

std::string readLink(const std::filesystem::path& link, std::size_t size)
{
    std::string target(size > 0 ? size + 1 : 4096, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            refuseLink(link, std::strerror(errno));
        if (std::size_t(length) < target.size()) {
            target.resize(std::size_t(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

std::filesystem::path followProtectedLinks(const std::filesystem::path& path)
{
    const std::filesystem::path relative = path.relative_path();
    std::deque<std::filesystem::path> left(relative.begin(), relative.end());
    // Everything in `done` is a folder without links, or the file itself.
    std::filesystem::path done = path.root_path();
    int links = 0;
    while (!left.empty()) {
        const std::filesystem::path part = left.front();
        left.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // `done` has no link left in it: its parent is its lexical one.
            if (done.empty() || done.filename() == "..")
                done /= part;
            else if (done != done.root_path())
                done = done.parent_path();
            continue;
        }
        const std::filesystem::path next = done / part;
        struct stat status { };
        if (::lstat(next.c_str(), &status) != 0) {
            if (errno != ENOENT)
                refuseLink(next, std::strerror(errno));
            // Nothing there (yet): the rest is taken as written.
            done = next;
            for (const std::filesystem::path& rest : left)
                done /= rest;
            return done;
        }
        if (!S_ISLNK(status.st_mode)) {
            // Anything after a file, even a trailing slash, asks for a
            // folder: the system refuses such a name.
            if (!S_ISDIR(status.st_mode) && !left.empty())
                refuseLink(next, std::strerror(ENOTDIR));
            done = next;
            continue;
        }
        if (++links > maximumLinks)
            refuseLink(path, std::strerror(ELOOP));
        if (!mayFollow(status, done.empty() ? std::filesystem::path(".") : done))
            refuseLink(
                next, "a link of another user in a folder that everyone may write; not followed");
        const std::filesystem::path target = readLink(next, std::size_t(status.st_size));
        const std::filesystem::path targetParts = target.relative_path();
        left.insert(left.begin(), targetParts.begin(), targetParts.end());
        if (target.is_absolute())
            done = target.root_path();
    }
    return done;
}

} // namespace MIRAVEL::utils
