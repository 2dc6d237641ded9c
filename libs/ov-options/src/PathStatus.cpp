#include "PathStatus.h"

#include <ov/options/OptionError.h>

#include <system_error>

namespace fs = std::filesystem;

namespace ov::options::detail {

fs::file_status pathStatus(const fs::path& path)
{
    // The non-throwing query, so that the error is raised as an option error
    // with the very text and code the throwing one would give.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::none)
        throw OptionErrorOf<fs::filesystem_error>("status", path, error);
    return status;
}

} // namespace ov::options::detail
