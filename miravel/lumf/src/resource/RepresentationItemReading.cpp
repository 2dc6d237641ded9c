#include <lumf/resource/LumfRepresentationItem.h>

// Skeleton: the bodies marked "placeholder" are filled in with the
// representation readers.

namespace lumf::resource {

// placeholder
bool LumfRepresentationItem::readFromNode(const LumfRepresentationNode*, ResourceCache&)
{
    return false;
}
// placeholder
LumfRepresentationItem* LumfRepresentationItem::addChildFromNode(
    const LumfRepresentationNode*, ResourceCache&)
{
    return nullptr;
}
// placeholder
LumfResourceItem* LumfRepresentationItem::setResourceFromNode(
    int, const LumfResourceOperatorNode*, ResourceCache&)
{
    return nullptr;
}
// placeholder
void LumfRepresentationItem::readProcessingInfo(const LumfRepresentationNode*)
{
}
// placeholder
bool LumfRepresentationItem::readOperatorNode(const LumfRepresentationOperatorNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readFilterNode(const LumfRepresentationFilterNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readClearCoatFilterNode(const LumfClearCoatFilterNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readLayeredNode(const LumfLayeredNode*, ResourceCache&)
{
    return false;
}

} // namespace lumf::resource
