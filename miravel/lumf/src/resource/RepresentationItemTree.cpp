/*
 * Keeps a tree in which each representation item owns its sub-items and every inserted sub-item
 * points back to its parent. Searches upward follow those parent pointers, while searches downward
 * recurse through the owned sub-items, so both depend on insertion setting the parent. Resource
 * data is placed under a key by refilling a fitting item or building a new one. The free functions
 * at the end walk the subtree of any item and act on the resource items in it.
 */
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <iterator>

// Edits and searches of a representation item tree: sub-items, resources
// under semantic keys, physical sizes and resource locations.

namespace lumf::resource {

namespace {

/// Calls `call` on every child of `item` that is there.
template <class Call> void forEachChild(const LumfItem& item, Call&& call)
{
    for (std::size_t position = 0; position < item.getNumChildren(); ++position)
        if (LumfItem* child = item.getChild(position))
            call(*child);
}

/// The nearest representation item above `item` whose item type `matches`,
/// before the walk leaves the representation items.
template <class Match>
LumfRepresentationItem* findNearestAncestor(const LumfItem& item, const Match& matches)
{
    // The walk starts at the parent, so the item itself is never a match. A parent of another kind
    // makes the cast null and ends the search, even if representation items follow further up.
    for (auto* ancestor = dynamic_cast<LumfRepresentationItem*>(item.getParent()); ancestor;
         ancestor = dynamic_cast<LumfRepresentationItem*>(ancestor->getParent()))
        if (matches(ancestor->getItemType()))
            return ancestor;
    return nullptr;
}

bool hasKind(const LumfResourceItem& item, ResourceOperatorTypeBase::value_type kind)
{
    // An item without a kind matches no operator, hence the test for a set kind before the
    // comparison.
    return item.getKind().isSet() && item.getKind() == kind;
}

bool isProductOfTwoLookups(const LumfResourceItem& item)
{
    // This is the shape setResourceData builds for a factor and its data: a multiplication with
    // exactly two lookups below it.
    if (!hasKind(item, ResourceOperatorTypeBase::Mul) || item.getNumChildren() != 2)
        return false;
    for (std::size_t position = 0; position < 2; ++position) {
        const auto* operand = dynamic_cast<const LumfResourceItem*>(item.getChild(position));
        if (!operand || !hasKind(*operand, ResourceOperatorTypeBase::Lookup))
            return false;
    }
    return true;
}

void shareInto(LumfItem* operand, const ResourcePtr& resource)
{
    // The cast is unchecked, so isProductOfTwoLookups must have accepted the parent of this
    // operand first.
    auto* leaf = static_cast<LumfResourceItem*>(operand);
    leaf->setResource(resource, false);
    leaf->setEnabled(true);
}

} // namespace

void LumfRepresentationItem::setWidthMM(double widthMM)
{
    // The item stores no width itself; it only hands the value down, and each child decides what
    // to do with it.
    forEachChild(*this, [widthMM](LumfItem& child) { child.setWidthMM(widthMM); });
}

void LumfRepresentationItem::setHeightMM(double heightMM)
{
    forEachChild(*this, [heightMM](LumfItem& child) { child.setHeightMM(heightMM); });
}

void LumfRepresentationItem::collectResourceLocations(std::set<std::string>& locations) const
{
    forEachChild(
        *this, [&locations](LumfItem& child) { child.collectResourceLocations(locations); });
}

LumfResourceItem* LumfRepresentationItem::setResourceData(
    int key, ResourcePtr data, ResourcePtr factor)
{
    // A factor on its own is treated as plain data. The second call has data and no factor, so it
    // cannot recurse again.
    if (!data && factor)
        return setResourceData(key, std::move(factor), nullptr);

    // Reusing a fitting item keeps its enabled flag and place in the tree stable.
    if (LumfResourceItem* existing = findResource(key, false)) {
        // The existing item is refilled only if its shape fits the request: a product for data
        // with a factor, a lookup for data alone. A lookup that now needs a factor, or a product
        // that no longer has one, falls through and a new item is set under the key.
        if (factor && isProductOfTwoLookups(*existing)) {
            shareInto(existing->getChild(0), factor);
            shareInto(existing->getChild(1), data);
            return existing;
        }
        if (!factor && hasKind(*existing, ResourceOperatorTypeBase::Lookup)) {
            existing->setResource(data, false);
            existing->setEnabled(true);
            // The data is new: the next save must not link to the stored data.
            existing->clearResourceLocations();
            return existing;
        }
    }

    if (!factor)
        return setResourceItem(key, std::make_unique<LumfResourceItem>(data, false));
    LumfResourceItem* product = setResourceItem(key,
        std::make_unique<LumfResourceItem>(ResourceOperatorType(ResourceOperatorTypeBase::Mul)));
    // The factor must be child 0 and the data child 1, because a later call refills the operands
    // by these positions.
    product->addChild(std::make_unique<LumfResourceItem>(factor, false));
    product->addChild(std::make_unique<LumfResourceItem>(data, false));
    return product;
}

LumfRepresentationItem* LumfRepresentationItem::getSubItem(std::size_t position) const
{
    return position < subItems.size() ? subItems[position].get() : nullptr;
}

LumfRepresentationItem* LumfRepresentationItem::addSubItem(
    std::unique_ptr<LumfRepresentationItem> item)
{
    // The current size as position means appending.
    return insertChild(std::move(item), subItems.size());
}

LumfRepresentationItem* LumfRepresentationItem::insertChild(
    std::unique_ptr<LumfRepresentationItem> item, std::size_t position)
{
    if (!item)
        return nullptr;
    // The parent is set before the move below empties the pointer. Without it the ancestor
    // searches would stop at this item.
    item->setParent(this);
    // A position past the end appends: with 2 sub-items, position 5 puts the new one at index 2.
    const auto where = position < subItems.size()
        ? std::next(subItems.begin(), static_cast<std::ptrdiff_t>(position))
        : subItems.end();
    return subItems.insert(where, std::move(item))->get();
}

void LumfRepresentationItem::removeChild(std::size_t position)
{
    // Erasing destroys the sub-item and everything it owns, so raw pointers to it dangle, and
    // later sub-items move down by one. A position out of range changes nothing.
    if (position < subItems.size())
        subItems.erase(std::next(subItems.begin(), static_cast<std::ptrdiff_t>(position)));
}

LumfRepresentationItem* LumfRepresentationItem::findChild(int type) const
{
    // Only direct sub-items are searched, and the first of several matches wins.
    for (const auto& subItem : subItems)
        if (subItem->itemType == type)
            return subItem.get();
    return nullptr;
}

LumfRepresentationItem* LumfRepresentationItem::findAncestorOfType(int type) const
{
    return findNearestAncestor(*this, [type](int ancestorType) { return ancestorType == type; });
}

LumfRepresentationItem* LumfRepresentationItem::findEnclosingSummation() const
{
    // SVBRDF and car paint items count as summations too, so a compensation model below one of
    // them can find the specular model beside it without an explicit operator.
    return findNearestAncestor(*this, [](int ancestorType) {
        return ancestorType == RepresentationItemType::SummationOperator
            || ancestorType == RepresentationItemType::Svbrdf
            || ancestorType == RepresentationItemType::CarPaint;
    });
}

std::vector<LumfRepresentationItem*> LumfRepresentationItem::findItemsOfType(int type)
{
    std::vector<LumfRepresentationItem*> items;
    collectItemsOfType(type, items);
    return items;
}

void LumfRepresentationItem::collectItemsOfType(
    int type, std::vector<LumfRepresentationItem*>& items)
{
    // The item itself is tested before its sub-items, so the list is in depth-first order with
    // parents ahead of their descendants.
    if (itemType == type)
        items.push_back(this);
    for (const auto& subItem : subItems)
        subItem->collectItemsOfType(type, items);
}

bool LumfRepresentationItem::hasChildOfType(int type, bool recursive) const
{
    // The item's own type is not tested here; containsItemType adds that.
    for (const auto& subItem : subItems)
        if (subItem->itemType == type || (recursive && subItem->hasChildOfType(type, true)))
            return true;
    return false;
}

bool LumfRepresentationItem::containsItemType(int type) const
{
    return itemType == type || hasChildOfType(type, true);
}

int LumfRepresentationItem::indexOfSubItem(const LumfRepresentationItem* item) const
{
    // A null item is never looked for and gives -1, the same answer as an item that is not a
    // direct sub-item.
    for (std::size_t position = 0; position < subItems.size(); ++position)
        if (item && subItems[position].get() == item)
            return static_cast<int>(position);
    return -1;
}

void clearResourceLocations(LumfItem* item)
{
    forEachItemInSubtree(item, [](LumfItem& current) {
        if (auto* resourceItem = dynamic_cast<LumfResourceItem*>(&current))
            resourceItem->clearResourceLocations();
    });
}

bool usesSpectralResources(LumfItem* item)
{
    const LumfMaterialItem* material = LumfItem::findMaterialItem(item);
    // Example spectra make every colour of the material canonical enough.
    const bool ignore = material && material->getExampleSpectra().values.rows() > 0;
    bool found = false;
    if (!item)
        return false;
    // This is the stop mark that keeps the walk inside the subtree of the item; when it is null,
    // the walk runs until the tree ends.
    const LumfItem* end = nextItemInTree(item, true);
    for (LumfItem* current = item; current && current != end;
         current = nextItemInTree(current, false)) {
        const auto* resourceItem = dynamic_cast<const LumfResourceItem*>(current);
        if (!resourceItem)
            continue;
        // The first spectral item settles that spectra are used and is not tested further. Each
        // other resource item has to be canonical, or the answer is false at once. A subtree
        // without a spectral item gives false as well.
        if (!found && resourceItem->isSpectral())
            found = true;
        else if (!resourceItem->isCanonical(ignore))
            return false;
    }
    return found;
}

} // namespace lumf::resource
