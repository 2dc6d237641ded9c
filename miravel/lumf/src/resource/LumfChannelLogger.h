#pragma once

#include <miravel/utils/Logger.h>

namespace lumf::resource::detail {

/// The one logger of the "Lumf" channel. It lives here, below the file layer,
/// so that the colour specifications can log without linking that layer;
/// `lumf::getLogger` hands out the same object. Created on first use;
/// thread-safe.
MIRAVEL::utils::Logger& lumfChannelLogger();

} // namespace lumf::resource::detail
