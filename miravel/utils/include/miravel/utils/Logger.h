#pragma once

#include <Libraries/Basics/Logging.h>

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>

#include <filesystem>
#include <string>

namespace MIRAVEL::utils {

/// Thread-safe wide-character logger with a severity and a channel attribute
/// (the severities and channels of Libraries/Basics/Logging.h).
using Logger = boost::log::sources::wseverity_channel_logger_mt<::base::logging::Severity,
    ::base::logging::Channel>;

/// The process-wide logger without a channel value. Its construction
/// switches the logging core off (getCore), so statements through it cost a
/// check of the core's "enabled" flag. Thread-safe.
Logger& getGlobalLogger();

} // namespace MIRAVEL::utils

/// A diagnostic statement: MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(),
/// base::logging::Severity::info)
/// << "text". While logging is switched off (always, in this program) it
/// neither takes a lock nor evaluates the streamed expressions.
#define MIRAVEL_LOG(logger, severityValue)                                                         \
    if (!::base::logging::getCore()->get_logging_enabled()) {                                      \
    } else                                                                                         \
        BOOST_LOG_SEV(logger, ::base::logging::Severity(severityValue))

namespace MIRAVEL::utils {

/// " \"name\"" (or the whole path with `full`) for log lines; empty when the
/// text cannot be built. Never throws.
std::wstring quotedPathForLog(const std::filesystem::path& path, bool full = false) noexcept;

} // namespace MIRAVEL::utils
