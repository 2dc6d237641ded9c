#include <lumf/resource/LumfRepresentationItem.h>

// Skeleton: the bodies marked "placeholder" are filled in with the model
// readers.

namespace lumf::resource {

// placeholder
bool LumfRepresentationItem::readDiffuseModelNode(const LumfDiffuseModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readSpecularModelNode(const LumfSpecularModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readSheenModelNode(const LumfSheenModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readCompensationModelNode(
    const LumfCompensationModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readSheenCompensationModelNode(
    const LumfSheenCompensationModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readTransmissionModelNode(
    const LumfTransmissionModelNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfRepresentationItem::readVolumetricNode(
    const LumfVolumetricRepresentationNode*, ResourceCache&)
{
    return false;
}

} // namespace lumf::resource
