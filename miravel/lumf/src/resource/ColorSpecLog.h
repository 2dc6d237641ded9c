#pragma once

#include <string>

namespace lumf::resource::detail {

/// Logs a warning of the colour specifications on the "Lumf" channel; the
/// message is UTF-8 (bytes that are not are shown as Latin-1). Costs one flag
/// check while logging is off (always, in the program). Thread-safe; never
/// throws.
void logWarning(const std::string& message) noexcept;

} // namespace lumf::resource::detail
