#pragma once

#include <miravel/utils/Logger.h>

namespace base::logging {

/// The process-wide logger of the renderer's channel "MIRAVEL", built on
/// first call; like every logger accessor it switches the logging core off
/// first, so its statements produce no output. Thread-safe.
MIRAVEL::utils::Logger& getMiravelLogger();

} // namespace base::logging
