/*
 * Passes finished diagnostic texts to the channel logger, mapping LogSeverity to the logging
 * library's severities.
 */
#include "LumfLog.h"

#include "LumfChannelLogger.h"

namespace lumf::detail {

namespace {

base::logging::Severity toSeverity(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::info:
        return base::logging::Severity(base::logging::Severity::info);
    case LogSeverity::warning:
        return base::logging::Severity(base::logging::Severity::warning);
    case LogSeverity::error:
        break;
    }
    // Handles error and also values outside the enumerators.
    return base::logging::Severity(base::logging::Severity::error);
}

} // namespace

bool isLumfLogEnabled() noexcept
{
    return base::logging::getCore()->get_logging_enabled();
}

// LumfLogLine calls this from its destructor, possibly during unwinding, so an escaping exception
// would terminate the program.
void logLumfMessage(LogSeverity severity, const std::wstring& message) noexcept
{
    try {
        MIRAVEL_LOG(resource::detail::lumfChannelLogger(), toSeverity(severity)) << message;
    } catch (...) {
        // A failing sink must not turn a diagnostic into a failure.
    }
}

} // namespace lumf::detail
