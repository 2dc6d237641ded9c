#include <ov/options/DirectoryPathOption.h>

namespace fs = std::filesystem;

namespace ov::options {

bool DirectoryPathOption::isValidPath(const fs::path& path) const
{
    if (path.empty())
        return false;
    const fs::file_status status = fs::status(path);
    return !fs::exists(status) || fs::is_directory(status);
}

} // namespace ov::options
