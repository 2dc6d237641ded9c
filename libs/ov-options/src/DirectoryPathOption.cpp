/*
 * Accepts a non-empty path that names a directory or nothing at all, so a directory yet to be
 * created passes.
 */
#include <ov/options/DirectoryPathOption.h>

#include "PathStatus.h"

namespace fs = std::filesystem;

namespace ov::options {

bool DirectoryPathOption::isValidPath(const fs::path& path) const
{
    if (path.empty())
        return false;
    const fs::file_status status = detail::pathStatus(path);
    return !fs::exists(status) || fs::is_directory(status);
}

} // namespace ov::options
