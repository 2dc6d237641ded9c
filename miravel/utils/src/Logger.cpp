#include <miravel/utils/Logger.h>

#include <ov/base/PathText.h>

#include <boost/log/keywords/channel.hpp>

namespace MIRAVEL::utils {

Logger& getGlobalLogger()
{
    struct Holder {
        Logger logger { boost::log::keywords::channel = ::base::logging::Channel() };
        Holder() { ::base::logging::getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

std::wstring quotedPathForLog(const std::filesystem::path& path, bool full) noexcept
{
    try {
        // path::wstring() converts with the process locale ("C" unless the
        // program sets one), which refuses every non-ASCII name; a log line
        // is text, where a byte that is not UTF-8 shows as U+FFFD.
        return L" \"" + ov::path_to_display_wstring(full ? path : path.filename()) + L"\"";
    } catch (...) {
        return {};
    }
}

} // namespace MIRAVEL::utils
