#include <lumf/resource/LumfRepresentationItem.h>

#include <lumf/node/ResourceSemantics.h>

namespace lumf::resource {

void LumfRepresentationItem::setResourceItem(int semantic, std::unique_ptr<LumfResourceItem> item)
{
    if (item)
        item->setOwner(this);
    resources[semantic] = std::move(item);
}

LumfResourceItem* LumfRepresentationItem::findResource(int semantic, bool searchSubItems) const
{
    if (const auto found = resources.find(semantic); found != resources.end() && found->second)
        return found->second.get();
    if (searchSubItems)
        for (const auto& subItem : subItems)
            if (LumfResourceItem* item = subItem ? subItem->findResource(semantic, true) : nullptr)
                return item;
    return nullptr;
}

int LumfRepresentationItem::getResourceKey(const LumfResourceItem* item) const
{
    for (const auto& [semantic, held] : resources)
        if (item && held.get() == item)
            return semantic;
    return UnknownResourceSemantic;
}

void LumfRepresentationItem::setParameter(const std::wstring& name, const ParameterValue& value)
{
    parameters[name] = value;
}

std::wstring LumfRepresentationItem::getStringParameter(
    const std::wstring& name, const std::wstring& defaultValue) const
{
    const auto found = parameters.find(name);
    if (found == parameters.end())
        return defaultValue;
    return boost::get<std::wstring>(found->second);
}

void LumfRepresentationItem::addSubItem(const std::shared_ptr<LumfRepresentationItem>& item)
{
    if (!item)
        return;
    item->parent = this;
    subItems.push_back(item);
}

} // namespace lumf::resource
