#include <lumf/resource/LumfResourceItem.h>

namespace lumf::resource {

// placeholder: the resource item writer comes with the writing work.
bool LumfResourceItem::writeToFile(
    LumfRepresentationNode*, int, bool, int, const std::shared_ptr<WrittenResourceMap>&, bool)
{
    return false;
}

} // namespace lumf::resource
