#pragma once

// Logging of the material-file layer without Boost.Log in the includer: the
// text is built in a plain stream and handed to the "Lumf" channel logger
// (`lumf::getLogger`) by one function, so the hundred sources that log pay
// for a string stream, not for the logging library.

#include <sstream>
#include <string>

namespace lumf::detail {

enum class LogSeverity { info, warning, error };

/// The logging core's "enabled" flag; statements check it before building
/// their text. Thread-safe; never throws.
bool isLumfLogEnabled() noexcept;

/// Logs `message` on the "Lumf" channel at `severity`. Thread-safe; a
/// failing sink is swallowed.
void logLumfMessage(LogSeverity severity, const std::wstring& message) noexcept;

/// One statement: collects what is streamed into it and logs it when the
/// statement ends.
class LumfLogLine {
public:
    explicit LumfLogLine(LogSeverity severity)
        : m_severity(severity)
    {
    }
    LumfLogLine(const LumfLogLine&) = delete;
    LumfLogLine& operator=(const LumfLogLine&) = delete;
    ~LumfLogLine() { logLumfMessage(m_severity, m_stream.str()); }

    template <typename T> LumfLogLine& operator<<(const T& value)
    {
        m_stream << value;
        return *this;
    }

private:
    LogSeverity m_severity;
    std::wostringstream m_stream;
};

} // namespace lumf::detail

/// A diagnostic statement on the "Lumf" channel: LUMF_LOG(warning) << "text".
/// While logging is off it evaluates none of the streamed expressions.
#define LUMF_LOG(severityName)                                                                     \
    if (!::lumf::detail::isLumfLogEnabled()) {                                                     \
    } else                                                                                         \
        ::lumf::detail::LumfLogLine(::lumf::detail::LogSeverity::severityName)
