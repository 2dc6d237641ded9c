#include <miravel/utils/Logger.h>

#include <ov/base/PathText.h>

#include <boost/log/keywords/channel.hpp>

namespace base::logging {

Logger& getGlobalLogger()
{
    struct Holder {
        Logger logger { boost::log::keywords::channel = Channel() };
        Holder() { getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

} // namespace base::logging

namespace MIRAVEL::utils {

std::wstring quotedPathForLog(const std::filesystem::path& path, bool full) noexcept
{
    try {
        // path::wstring() converts with the process locale ("C" unless the
        // program sets one), which refuses every non-ASCII name.
        return L" \"" + ov::path_to_wstring(full ? path : path.filename()) + L"\"";
    } catch (...) {
        return {};
    }
}

} // namespace MIRAVEL::utils
