#include <lumf/resource/Resource.h>

namespace lumf::resource {

bool Resource::writeToNode(LumfResourceOperatorNode*, ResourceLocation) const
{
    return false; // placeholder
}

} // namespace lumf::resource
