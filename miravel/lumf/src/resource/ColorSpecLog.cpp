/*
 * Reports colour specification warnings through one shared logger, widening the text first and
 * dropping whatever the logging throws so that callers can carry on.
 */
#include "ColorSpecLog.h"

#include "LumfChannelLogger.h"

#include <ov/base/StringConversion.h>

#include <boost/log/keywords/channel.hpp>

#include <stdexcept>

namespace lumf::resource::detail {

MIRAVEL::utils::Logger& lumfChannelLogger()
{
    struct Holder {
        MIRAVEL::utils::Logger logger { boost::log::keywords::channel
            = base::logging::Channel(base::logging::Channel::Lumf) };
        // Members are built before this body runs, so getCore is called once the logger exists.
        Holder() { base::logging::getCore(); }
    };
    static Holder holder;
    return holder.logger;
}

namespace {

std::wstring toWide(const std::string& message)
{
    try {
        return ov::utf8_to_wstring(message);
    } catch (const std::range_error&) {
        // Latin-1 gives each byte a character, so malformed UTF-8 still reaches the log.
        return ov::latin1_to_wstring(message);
    }
}

} // namespace

void logWarning(const std::string& message) noexcept
{
    try {
        MIRAVEL_LOG(lumfChannelLogger(), base::logging::Severity::warning) << toWide(message);
    } catch (...) {
        // A failing sink must not turn a warning into a failure.
    }
}

} // namespace lumf::resource::detail
