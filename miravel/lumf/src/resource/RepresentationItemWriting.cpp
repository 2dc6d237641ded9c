#include <lumf/resource/LumfRepresentationItem.h>

namespace lumf::resource {

// placeholder: the representation writer comes with the writing work.
bool LumfRepresentationItem::writeToFile(
    LumfMaterialNode*, int* writtenIndex, int, bool, std::shared_ptr<WrittenResourceMap>)
{
    if (writtenIndex)
        *writtenIndex = -1;
    return false;
}

// placeholder
bool LumfRepresentationItem::storeParameters(
    LumfRepresentationNode*, int, WrittenResourceMap*, bool)
{
    return false;
}

} // namespace lumf::resource
