#pragma once

#include <ov/base/SmartEnum.h>

#include <boost/log/core/core.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace base::logging {

/// Severities of diagnostic statements.
struct ESeverityBase {
    enum value_type : std::int32_t { trace, debug, info, warning, error, fatal };
    static constexpr const char* texts[]
        = { "trace", "debug", "info", "warning", "error", "fatal" };
};
using Severity = ov::SmartEnum<ESeverityBase>;

/// Channels of diagnostic statements; further names join at run time. The
/// unset value means "no channel".
struct EChannelBase {
    enum value_type : std::int32_t { Lumf, decode };
    static constexpr const char* texts[] = { "Lumf", "decode" };
};
using Channel = ov::SmartEnum<EChannelBase>;

/// The process-wide holder of the logging core. Its first call switches
/// logging off and adds no sink, so every diagnostic statement stops at the
/// core's "enabled" check. Every logger accessor calls it right after
/// building its logger. Thread-safe.
const boost::shared_ptr<boost::log::core>& getCore();

} // namespace base::logging
