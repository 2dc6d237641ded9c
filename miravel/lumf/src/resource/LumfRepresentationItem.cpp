#include <lumf/resource/LumfRepresentationItem.h>

#include <lumf/node/ResourceSemantics.h>

#include <stdexcept>

// Skeleton: the bodies marked "placeholder" are filled in with the
// representation item work.

namespace lumf::resource {

LumfRepresentationItem::LumfRepresentationItem(const LumfRepresentationItem& other, int deep)
{
    assign(other, deep);
}

// placeholder
LumfRepresentationItem::LumfRepresentationItem(const LumfRepresentationNode*, ResourceCache*)
{
}

LumfRepresentationItem::LumfRepresentationItem(int type, const LumfVersion& itemVersion)
    : itemType(type)
    , version(itemVersion)
{
}

LumfRepresentationItem::~LumfRepresentationItem() = default;

// placeholder
void LumfRepresentationItem::assign(const LumfRepresentationItem& other, int)
{
    if (&other == this)
        return;
    subItems.clear();
    resources.clear();
    LumfItem::assign(other);
    itemType = other.itemType;
    version = other.version;
    representationClass = other.representationClass;
    description = other.description;
    index = other.index;
    for (const auto& subItem : other.subItems)
        addSubItem(std::make_unique<LumfRepresentationItem>(*subItem, 0));
    for (const auto& [key, item] : other.resources)
        setResourceItem(key, std::make_unique<LumfResourceItem>(*item, false));
}

std::unique_ptr<LumfRepresentationItem> LumfRepresentationItem::clone(int deep) const
{
    return std::make_unique<LumfRepresentationItem>(*this, deep);
}

std::unique_ptr<RepresentationItemFactory> LumfRepresentationItem::createFactory() const
{
    return std::make_unique<LumfRepresentationItemFactory>();
}

std::unique_ptr<LumfRepresentationItem> LumfRepresentationItemFactory::create(
    int itemType, const LumfVersion& version) const
{
    return std::make_unique<LumfRepresentationItem>(itemType, version);
}

std::unique_ptr<LumfRepresentationItem> LumfRepresentationItemFactory::createCopy(
    const LumfItem& from) const
{
    const auto* item = dynamic_cast<const LumfRepresentationItem*>(&from);
    if (!item)
        throw std::invalid_argument("createCopy needs a representation item");
    return std::make_unique<LumfRepresentationItem>(*item, 0);
}

// placeholder
void LumfRepresentationItem::setWidthMM(double)
{
}
// placeholder
void LumfRepresentationItem::setHeightMM(double)
{
}
// placeholder
PixelExtent LumfRepresentationItem::getMaxSizePixels() const
{
    return {};
}
// placeholder
SizeMM LumfRepresentationItem::getMaxSizeMM() const
{
    return {};
}
// placeholder
SizeMM LumfRepresentationItem::getMinSizeMM() const
{
    return {};
}

std::size_t LumfRepresentationItem::getNumChildren() const
{
    return resources.size() + subItems.size();
}

// placeholder
LumfItem* LumfRepresentationItem::getChild(std::size_t) const
{
    return nullptr;
}
// placeholder
void LumfRepresentationItem::collectResourceLocations(std::set<std::string>&) const
{
}
// placeholder
bool LumfRepresentationItem::isValid() const
{
    return isValidRepresentation();
}
// placeholder
bool LumfRepresentationItem::isValidRepresentation() const
{
    return false;
}

LumfResourceItem* LumfRepresentationItem::setResourceItem(
    int key, std::unique_ptr<LumfResourceItem>&& item)
{
    if (!item)
        return nullptr;
    item->setParent(this);
    auto& slot = resources[key];
    slot = std::move(item);
    return slot.get();
}

// placeholder
LumfResourceItem* LumfRepresentationItem::setResourceData(int, ResourcePtr, ResourcePtr)
{
    return nullptr;
}

// placeholder
RepresentationClass LumfRepresentationItem::getRepresentationClass(bool) const
{
    return representationClass;
}

// placeholder
LumfVersion LumfRepresentationItem::getRequiredVersion()
{
    return version;
}
// placeholder
std::string LumfRepresentationItem::getNodeTypeKey() const
{
    return {};
}

LumfRepresentationItem* LumfRepresentationItem::getSubItem(std::size_t position) const
{
    return position < subItems.size() ? subItems[position].get() : nullptr;
}

LumfRepresentationItem* LumfRepresentationItem::addSubItem(
    std::unique_ptr<LumfRepresentationItem> item)
{
    if (!item)
        return nullptr;
    item->setParent(this);
    subItems.push_back(std::move(item));
    return subItems.back().get();
}

// placeholder
LumfRepresentationItem* LumfRepresentationItem::insertChild(
    std::unique_ptr<LumfRepresentationItem>, std::size_t)
{
    return nullptr;
}
// placeholder
void LumfRepresentationItem::removeChild(std::size_t)
{
}
// placeholder
LumfRepresentationItem* LumfRepresentationItem::findChild(int) const
{
    return nullptr;
}
// placeholder
LumfRepresentationItem* LumfRepresentationItem::findAncestorOfType(int) const
{
    return nullptr;
}
// placeholder
std::vector<LumfRepresentationItem*> LumfRepresentationItem::findItemsOfType(int)
{
    return {};
}
// placeholder
void LumfRepresentationItem::collectItemsOfType(int, std::vector<LumfRepresentationItem*>&)
{
}
// placeholder
bool LumfRepresentationItem::hasChildOfType(int, bool) const
{
    return false;
}
// placeholder
bool LumfRepresentationItem::containsItemType(int) const
{
    return false;
}
// placeholder
int LumfRepresentationItem::indexOfSubItem(const LumfRepresentationItem*) const
{
    return -1;
}

LumfResourceItem* LumfRepresentationItem::findResource(int key, bool recursive) const
{
    if (const auto found = resources.find(key); found != resources.end() && found->second)
        return found->second.get();
    if (recursive)
        for (const auto& subItem : subItems)
            if (LumfResourceItem* item = subItem->findResource(key, true))
                return item;
    return nullptr;
}

// placeholder
LumfResourceItem* LumfRepresentationItem::getResourceAt(std::size_t) const
{
    return nullptr;
}

int LumfRepresentationItem::getResourceKey(const LumfResourceItem* item) const
{
    for (const auto& [key, held] : resources)
        if (item && held.get() == item)
            return key;
    return UnknownResourceSemantic;
}

// placeholder
int LumfRepresentationItem::getNumEnabledResources() const
{
    return 0;
}
// placeholder
bool LumfRepresentationItem::hasResource(int) const
{
    return false;
}
// placeholder
void LumfRepresentationItem::removeResource(int)
{
}
// placeholder
std::size_t LumfRepresentationItem::getNumLayers() const
{
    return 1;
}
// placeholder
LumfRepresentationItem* LumfRepresentationItem::getLayer(std::size_t) const
{
    return nullptr;
}
// placeholder
LumfRepresentationItem* LumfRepresentationItem::selectLayer(int) const
{
    return nullptr;
}
// placeholder
std::vector<int> LumfRepresentationItem::getLayerSelectors() const
{
    return { 0 };
}

bool LumfRepresentationItem::hasParameter(const std::string& name) const
{
    return getParameters().count(name) != 0;
}

std::wstring LumfRepresentationItem::getStringParameter(
    const std::string& name, const std::wstring& defaultValue) const
{
    const auto found = getParameters().find(name);
    if (found == getParameters().end())
        return defaultValue;
    return boost::get<std::wstring>(found->second);
}

void LumfRepresentationItem::setStringParameter(const std::string& name, const std::wstring& value)
{
    getParameters()[name] = value;
}

// placeholder
std::string LumfRepresentationItem::getNarrowStringParameter(const std::string&) const
{
    return {};
}
// placeholder
void LumfRepresentationItem::setStringParameter(const std::string&, const std::string&)
{
}
// placeholder
float LumfRepresentationItem::getFloatParameter(const std::string&, float defaultValue) const
{
    return defaultValue;
}
// placeholder
std::vector<std::int32_t> LumfRepresentationItem::getIntVectorParameter(
    const std::string&, std::vector<std::int32_t> defaultValue) const
{
    return defaultValue;
}
// placeholder
void LumfRepresentationItem::setIntVectorParameter(
    const std::string&, const std::vector<std::int32_t>&)
{
}

// placeholder
bool isVersionInSupportedRange(const LumfVersion&)
{
    return false;
}
// placeholder
LumfRepresentationItem* getRootRepresentation(LumfItem*)
{
    return nullptr;
}
// placeholder
LumfRepresentationItem* getEnclosingRootRepresentation(LumfItem*)
{
    return nullptr;
}
// placeholder
int getLayerIndex(const LumfItem*)
{
    return -1;
}
// placeholder
int getLayerSelector(const LumfResourceItem*)
{
    return 3;
}
// placeholder
std::map<std::pair<int, int>, LumfResourceItem*> collectResourcesByLayer(LumfItem*, bool)
{
    return {};
}
// placeholder
void clearResourceLocations(LumfItem*)
{
}
// placeholder
bool usesSpectralResources(LumfItem*)
{
    return false;
}

} // namespace lumf::resource
