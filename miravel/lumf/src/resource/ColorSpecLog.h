#pragma once

#include <miravel/utils/Logger.h>

#include <string>

namespace lumf::resource::detail {

/// The one logger of the "Lumf" channel. It lives here, below the file layer,
/// so that the colour specifications can log without linking that layer;
/// `lumf::getLogger` hands out the same object. Created on first use;
/// thread-safe.
MIRAVEL::utils::Logger& lumfChannelLogger();

/// Logs a warning of the colour specifications on the "Lumf" channel; the
/// message is UTF-8 (bytes that are not are shown as Latin-1). Costs one flag
/// check while logging is off (always, in the program). Thread-safe; never
/// throws.
void logWarning(const std::string& message) noexcept;

} // namespace lumf::resource::detail
