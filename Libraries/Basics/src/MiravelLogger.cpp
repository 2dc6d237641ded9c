/*
 * Provides one shared logger for the MIRAVEL channel, created on first use.
 */
#include <Libraries/Basics/MiravelLogger.h>

#include <boost/log/keywords/channel.hpp>

namespace base::logging {

MIRAVEL::utils::Logger& getMiravelLogger()
{
    struct Holder {
        MIRAVEL::utils::Logger logger { boost::log::keywords::channel
            = Channel(std::wstring(L"MIRAVEL")) };
        // Runs once, after the logger member is built and before a caller receives it.
        Holder() { getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

} // namespace base::logging
