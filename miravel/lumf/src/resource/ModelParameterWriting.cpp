#include <lumf/resource/LumfRepresentationItem.h>

namespace lumf::resource {

// placeholder: the model parameter writers follow.
bool LumfRepresentationItem::storeModelParameters(LumfRepresentationNode* node, bool)
{
    return node != nullptr;
}

} // namespace lumf::resource
