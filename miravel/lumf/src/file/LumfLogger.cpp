#include <lumf/LumfLogger.h>

#include <boost/log/keywords/channel.hpp>

namespace lumf {

base::logging::Logger& getLogger()
{
    struct Holder {
        base::logging::Logger logger { boost::log::keywords::channel
            = base::logging::Channel(base::logging::Channel::Lumf) };
        Holder() { base::logging::getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

} // namespace lumf
