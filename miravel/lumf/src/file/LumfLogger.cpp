#include <lumf/LumfLogger.h>

#include "../resource/LumfChannelLogger.h"

namespace lumf {

base::logging::Logger& getLogger()
{
    return resource::detail::lumfChannelLogger();
}

} // namespace lumf
