#include <lumf/resource/LumfResourceItem.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/UniformResources.h>

namespace lumf::resource {

LumfResourceItem::LumfResourceItem(const ResourcePtr& resourcePtr, bool deep)
    : kind(ResourceOperatorTypeBase::Lookup)
{
    setResource(resourcePtr, deep);
}

std::unique_ptr<LumfResourceItem> LumfResourceItem::create(const ResourcePtr& resourcePtr)
{
    return std::make_unique<LumfResourceItem>(resourcePtr, false);
}

void LumfResourceItem::setResource(const ResourcePtr& resourcePtr, bool deep)
{
    resource = deep && resourcePtr ? copyResource(*resourcePtr) : resourcePtr;
}

ResourcePtr LumfResourceItem::computeResource() const
{
    if (!enabled || !kind.isSet())
        return nullptr;
    return resource;
}

int LumfResourceItem::getParameterKey() const
{
    return owner ? owner->getResourceKey(this) : UnknownResourceSemantic;
}

RepresentationParameterType LumfResourceItem::getParameterType() const
{
    const int key = getParameterKey();
    if (key != UnknownResourceSemantic)
        return getResourceSemanticParameterType(key);
    return resource ? resource->parameterType : RepresentationParameterType();
}

bool isResourceReferencedByLayer(const LumfResourceItem& item)
{
    for (const LumfRepresentationItem* enclosing = item.getOwner(); enclosing;
         enclosing = enclosing->getParent())
        if (enclosing->isLayer() && enclosing->getParent())
            return true;
    return false;
}

} // namespace lumf::resource
