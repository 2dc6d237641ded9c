#include <lumf/LumfLogger.h>

#include "../resource/ColorSpecLog.h"

namespace lumf {

MIRAVEL::utils::Logger& getLogger()
{
    return resource::detail::lumfChannelLogger();
}

} // namespace lumf
