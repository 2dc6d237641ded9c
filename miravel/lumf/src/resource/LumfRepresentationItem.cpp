/*
 * Builds, copies and queries one node of the representation tree, which owns resource items under
 * integer keys and nested representation items. Adding a child sets its parent link, and upward
 * queries such as getRepresentationClass rely on that link. Copies first share their resource data
 * with the source; a deep copy separates it afterwards in one pass over the finished tree. Sizes
 * and required versions are gathered from the children.
 */
#include <lumf/resource/LumfRepresentationItem.h>

#include "ChildSizeFolding.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceSemantics.h>

#include <miravel/utils/ParseInteger.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <stdexcept>

namespace lumf::resource {

namespace {

// Only a node inside an enumeration or collection of representations has a name that counts as an
// index. Elsewhere the constructor leaves the index at its default.
bool isInRepresentationList(const LumfRepresentationNode& node)
{
    const LumfBaseNode* parent = node.getParent();
    return dynamic_cast<const LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>*>(parent)
        || dynamic_cast<const LumfCollectionNode<LumfRepresentationNode, LumfBaseNode>*>(parent);
}

/// The index a representation's node name stands for. A name that is no
/// number gives -1, so that the next save appends the item instead of
/// overwriting, and maybe retyping, representation 0.
int indexFromNodeName(const LumfRepresentationNode& node)
{
    const std::optional<int> parsed = MIRAVEL::utils::parseInteger(node.getName());
    return parsed.value_or(-1);
}

} // namespace

LumfRepresentationItem::LumfRepresentationItem(const LumfRepresentationItem& other, int deep)
{
    assign(other, deep);
}

LumfRepresentationItem::LumfRepresentationItem(
    const LumfRepresentationNode* node, ResourceCache* cache)
{
    // A null node leaves a default item. LumfMaterialItem relies on this when its node is not a
    // representation node and the cast yields null.
    if (!node)
        return;
    description = getRepresentationDescription(*node);
    if (cache) {
        readFromNode(node, *cache);
    } else {
        // Without a caller's cache, resource data is shared within this tree only.
        ResourceCache ownCache;
        readFromNode(node, ownCache);
    }
    if (isInRepresentationList(*node))
        index = indexFromNodeName(*node);
}

LumfRepresentationItem::LumfRepresentationItem(int type, const LumfVersion& itemVersion)
    : itemType(type)
    , version(itemVersion)
{
}

LumfRepresentationItem::~LumfRepresentationItem() = default;

// Replaces the whole content, deleting the old children, so pointers to them become invalid. The
// result has no parent, because LumfItem::assign clears it.
void LumfRepresentationItem::assign(const LumfRepresentationItem& other, int deep)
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
    // Sub-items are copied with deep 0 even for a deep copy. Detaching inside each of them would
    // split data that several sub-items share; the single pass at the end sees the whole tree.
    for (const auto& subItem : other.subItems)
        addSubItem(std::make_unique<LumfRepresentationItem>(*subItem, 0));
    // Empty slots are dropped, so the copy can have fewer entries than the source.
    for (const auto& [key, item] : other.resources)
        if (item)
            setResourceItem(key, std::make_unique<LumfResourceItem>(*item, false));
    // Only the value 1 detaches; any other value leaves the resource data shared with the source.
    if (deep == 1)
        detachSharedResources(this);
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

// The copy is shallow: it gets its own item tree but shares the resource data with the source. Any
// other kind of item is refused with an exception.
std::unique_ptr<LumfRepresentationItem> LumfRepresentationItemFactory::createCopy(
    const LumfItem& from) const
{
    const auto* item = dynamic_cast<const LumfRepresentationItem*>(&from);
    if (!item)
        throw std::invalid_argument("createCopy needs a representation item");
    return std::make_unique<LumfRepresentationItem>(*item, 0);
}

// --- sizes and children -------------------------------------------------------

PixelExtent LumfRepresentationItem::getMaxSizePixels() const
{
    return foldChildSizes(*this, PixelExtent { 0, 0 }, &LumfItem::getMaxSizePixels, maxOf);
}

SizeMM LumfRepresentationItem::getMaxSizeMM() const
{
    return foldChildSizes(*this, SizeMM { 0.0, 0.0 }, &LumfItem::getMaxSizeMM, maxOf);
}

SizeMM LumfRepresentationItem::getMinSizeMM() const
{
    // Folds the children's minimum sizes, whereas LumfMaterialItem::getMinSizeMM folds its
    // children's maximum sizes.
    return foldChildSizes(*this, SizeMM { DBL_MAX, DBL_MAX }, &LumfItem::getMinSizeMM, minOf);
}

std::size_t LumfRepresentationItem::getNumChildren() const
{
    return resources.size() + subItems.size();
}

LumfItem* LumfRepresentationItem::getChild(std::size_t position) const
{
    // Resources come before sub-items in the numbering. With 3 resources, positions 0 to 2 are
    // resources and position 3 asks for sub-item 0, so adding a resource shifts the position of
    // each sub-item.
    if (position < resources.size())
        return getResourceAt(position);
    return getSubItem(position - resources.size());
}

// --- validity and versions ----------------------------------------------------

bool LumfRepresentationItem::isValid() const
{
    return isValidRepresentation();
}

bool LumfRepresentationItem::isValidRepresentation() const
{
    return itemType != noItemType && isVersionInSupportedRange(version);
}

bool isVersionInSupportedRange(const LumfVersion& version)
{
    const LumfVersion lowest { 0, 1, 0 };
    // Both ends are included: 0.1.0 and the current version itself pass.
    return !(version < lowest) && !(getCurrentVersion() < version);
}

// Not a plain getter: it raises the stored version to the highest one needed below and keeps it.
// An item at 1.2.0 with a sub-item needing 1.4.0 returns 1.4.0 and stays there, even if that
// sub-item is removed later.
LumfVersion LumfRepresentationItem::getRequiredVersion()
{
    for (const auto& subItem : subItems)
        version = std::max(version, subItem->getRequiredVersion());
    for (const auto& entry : resources)
        if (entry.second)
            version = std::max(version, entry.second->getRequiredVersion());
    return version;
}

RepresentationClass LumfRepresentationItem::getRepresentationClass(bool inherit) const
{
    if (representationClass.isSet() || !inherit)
        return representationClass;
    // The climb goes on through representation items until one has a class set. A parent of
    // another kind, such as the material item, or no parent ends it with an unset class.
    if (const auto* parentItem = dynamic_cast<const LumfRepresentationItem*>(getParent()))
        return parentItem->getRepresentationClass(true);
    return {};
}

// --- resources ----------------------------------------------------------------

LumfResourceItem* LumfRepresentationItem::setResourceItem(
    int key, std::unique_ptr<LumfResourceItem>&& item)
{
    // A null item leaves the slot as it was; emptying a key is the job of removeResource.
    if (!item)
        return nullptr;
    item->setParent(this);
    // Replacing deletes the item stored before.
    auto& slot = resources[key];
    slot = std::move(item);
    return slot.get();
}

// The item's own resource wins over those below it; after that the sub-items are searched depth
// first in list order, and the first hit is returned.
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

LumfResourceItem* LumfRepresentationItem::getResourceAt(std::size_t position) const
{
    if (position >= resources.size())
        return nullptr;
    return std::next(resources.begin(), static_cast<std::ptrdiff_t>(position))->second.get();
}

// Compares by address, not content, and only looks at resources held directly here.
// LumfResourceItem::getParameterKey therefore climbs to the top of its operand tree before asking.
int LumfRepresentationItem::getResourceKey(const LumfResourceItem* item) const
{
    for (const auto& [key, held] : resources)
        if (item && held.get() == item)
            return key;
    return UnknownResourceSemantic;
}

int LumfRepresentationItem::getNumEnabledResources() const
{
    // Counts this item's own resources only; those of sub-items are not included.
    return static_cast<int>(std::count_if(resources.begin(), resources.end(),
        [](const auto& entry) { return entry.second && entry.second->isEnabled(); }));
}

bool LumfRepresentationItem::hasResource(int key) const
{
    // Tests the key alone, while findResource also needs a non-null item behind it.
    return resources.count(key) != 0;
}

void LumfRepresentationItem::removeResource(int key)
{
    // The slot owns the item, so this deletes it with its operands and invalidates pointers
    // obtained from findResource or getResourceAt.
    resources.erase(key);
}

} // namespace lumf::resource
