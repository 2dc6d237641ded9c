#pragma once

#include <miravel/utils/Logger.h>

#include <string>

namespace MIRAVEL::mview::detail {

/// Writes a line to the program's global log.
inline void log(base::logging::Severity::value_type severity, const std::wstring& text)
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), severity) << text;
}

} // namespace MIRAVEL::mview::detail
