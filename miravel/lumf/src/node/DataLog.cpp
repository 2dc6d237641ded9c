#include "DataLog.h"

#include <miravel/utils/Logger.h>

namespace lumf::detail {

namespace {

// Stands in for the file layer's logger of the "Lumf" channel.
base::logging::Logger& dataLogger()
{
    struct Holder {
        base::logging::Logger logger { boost::log::keywords::channel
            = base::logging::Channel(base::logging::Channel::Lumf) };
        Holder() { base::logging::getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

} // namespace

void logReadOnlyRefusal()
{
    MIRAVEL_LOG(dataLogger(), base::logging::Severity::warning)
        << L"File is read-only. No data written or removed.";
}

} // namespace lumf::detail
