#pragma once

#include <miravel/utils/Logger.h>

namespace lumf {

/// The logger of the material-file layer: channel "Lumf", over the severities
/// of the core utilities' logger. Built on first use (which makes sure the
/// logging core exists, switched off unless a caller turns it on) and shared
/// by all threads.
MIRAVEL::utils::Logger& getLogger();

} // namespace lumf
