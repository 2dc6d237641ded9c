#include <lumf/LumfLogger.h>

#include "../resource/ColorSpecLog.h"

namespace lumf {

base::logging::Logger& getLogger()
{
    return resource::detail::lumfChannelLogger();
}

} // namespace lumf
