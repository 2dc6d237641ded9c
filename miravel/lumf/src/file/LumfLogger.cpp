/*
 * Forwards callers to the channel logger kept by the resource code.
 */
#include <lumf/LumfLogger.h>

#include "../resource/LumfChannelLogger.h"

namespace lumf {

MIRAVEL::utils::Logger& getLogger()
{
    return resource::detail::lumfChannelLogger();
}

} // namespace lumf
