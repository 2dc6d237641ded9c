/*
 * Copies the fields common to all items and walks the item tree through getParent, getChild and
 * getNumChildren. The walks accept a null item and take const items, but the searches hand back
 * mutable pointers into the same tree.
 */
#include <lumf/resource/LumfItem.h>

#include <lumf/resource/LumfMaterialItem.h>

namespace lumf::resource {

LumfItem::~LumfItem() = default;

void LumfItem::assign(const LumfItem& other)
{
    // The source's parent is not copied: the copy belongs to no tree until a new owner sets its
    // parent.
    parent = nullptr;
    if (&other == this)
        return;
    parameters = other.parameters;
    itemName = other.itemName;
}

void LumfItem::collectAllResourceLocations(std::set<std::string>& locations) const
{
    locations.clear();
    collectResourceLocations(locations);
}

LumfMaterialItem* LumfItem::findMaterialItem(const LumfItem* item)
{
    for (; item; item = item->getParent())
        if (auto* material = dynamic_cast<const LumfMaterialItem*>(item))
            return const_cast<LumfMaterialItem*>(material);
    return nullptr;
}

LumfItem* LumfItem::getRootItem(const LumfItem* item)
{
    while (item && item->getParent())
        item = item->getParent();
    return const_cast<LumfItem*>(item);
}

bool isAncestorOrSelf(const LumfItem* ancestor, const LumfItem* item)
{
    for (; item; item = item->getParent())
        if (item == ancestor)
            return true;
    return false;
}

// Steps in pre-order: first child, else next sibling, else the next sibling of the nearest
// ancestor that has one. The walk is not confined to the subtree it started in.
LumfItem* nextItemInTree(const LumfItem* item, bool skipChildren)
{
    if (!item)
        return nullptr;
    if (!skipChildren)
        if (LumfItem* first = item->getChild(0))
            return first;
    for (const LumfItem* p = item; p;) {
        const LumfItem* q = p->getParent();
        if (!q || q->getNumChildren() == 0) {
            p = q;
            continue;
        }
        const std::size_t count = q->getNumChildren();
        for (std::size_t i = 0; i < count; ++i)
            if (q->getChild(i) == p) {
                if (i + 1 < count)
                    return q->getChild(i + 1);
                break;
            }
        p = q;
    }
    return nullptr;
}

} // namespace lumf::resource
