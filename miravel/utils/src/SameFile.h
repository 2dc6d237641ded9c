#pragma once

#include <sys/stat.h>

namespace MIRAVEL::utils {

/// Whether two statuses are of one file: the same device and inode.
inline bool sameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace MIRAVEL::utils
