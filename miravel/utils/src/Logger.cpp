#include <miravel/utils/Logger.h>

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
        return L" \"" + (full ? path : path.filename()).wstring() + L"\"";
    } catch (...) {
        return {};
    }
}

} // namespace MIRAVEL::utils
