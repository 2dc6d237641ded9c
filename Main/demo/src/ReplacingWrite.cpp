#include "ReplacingWrite.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Vistrel::Demo {

namespace fs = std::filesystem;

namespace {

fs::path createPrivateFileBeside(const fs::path& target)
{
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about "." + name.
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    hiddenName += ".XXXXXX";
    const std::string pattern = (target.parent_path() / hiddenName).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        throw std::runtime_error("Cannot create a temporary file beside " + target.string() + ": "
            + std::strerror(errno));
    ::close(descriptor);
    return fs::path(name.data());
}

} // namespace

void writeReplacing(const fs::path& target, const std::function<void(const fs::path&)>& write)
{
    const fs::path temporary = createPrivateFileBeside(target);
    try {
        write(temporary);
        // mkstemp makes the file private; the demo's files are for every
        // user of the machine, as any other file the build writes.
        fs::permissions(temporary,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                | fs::perms::others_read);
        fs::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace Vistrel::Demo
