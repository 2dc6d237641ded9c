/*
 * Finds the layers of a representation item and tells which layer an item belongs to. Layers are
 * addressed by position, counted from the bottom, or by selector, where 0 is the top layer and 1 a
 * layer under it. The reverse lookups climb from the item to its root representation, then test
 * the root's layers in turn for the one that holds the item. The pointers returned are borrowed
 * from the tree, and const is cast away on the way out.
 */
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <lumf/node/ResourceSemantics.h>

// The layers of a layered representation: the sub-items of its only
// layering operator item, bottom first and top last. An item without a
// layering operator is a single layer.

namespace lumf::resource {

namespace {

/// The selector of the top layer, of the layers under it, and of the whole item.
constexpr int topLayerSelector = 0;
constexpr int lowerLayerSelector = 1;
constexpr int wholeItemSelector = 2;
// Only an answer of getLayerSelector. Passed to selectLayer it falls into the default case and
// gives null.
constexpr int noLayerSelector = 3;

LumfRepresentationItem* findLayeringItem(const LumfRepresentationItem& item)
{
    return LumfRepresentationItem::findDescendant(
        const_cast<LumfRepresentationItem*>(&item), RepresentationItemType::LayeringOperator);
}

/// The first representation item at or above `item`.
LumfRepresentationItem* findRepresentationAtOrAbove(const LumfItem* item)
{
    for (const LumfItem* current = item; current; current = current->getParent())
        if (auto* representation = dynamic_cast<const LumfRepresentationItem*>(current))
            return const_cast<LumfRepresentationItem*>(representation);
    return nullptr;
}

/// Whether `layer` holds `item`: it is the item or encloses the item's parent.
bool layerHolds(const LumfRepresentationItem* layer, const LumfItem* item)
{
    // The layer's own parent lies above it, so the ancestor test alone would miss the case where
    // the item is the layer itself.
    return layer && (layer == item || isAncestorOrSelf(layer, item->getParent()));
}

} // namespace

std::size_t LumfRepresentationItem::getNumLayers() const
{
    const LumfRepresentationItem* layering = findLayeringItem(*this);
    // A layering operator without sub-items gives 0 layers, while an item with no layering
    // operator counts as 1.
    return layering ? layering->getNumSubItems() : 1;
}

LumfRepresentationItem* LumfRepresentationItem::getLayer(std::size_t position) const
{
    if (const LumfRepresentationItem* layering = findLayeringItem(*this))
        return layering->getSubItem(position);
    if (position != 0)
        return nullptr;
    // Filters that leave the layering alone wrap the single layer.
    auto* current = const_cast<LumfRepresentationItem*>(this);
    // Nested filters are passed one by one down to the first item of another type. If a filter
    // yields no sub-item, the loop ends and the result is null.
    while (current
        && (current->getItemType() == RepresentationItemType::TransparencyFilter
            || current->getItemType() == RepresentationItemType::DisplacementFilter))
        current = current->getSubItem(0);
    return current;
}

LumfRepresentationItem* LumfRepresentationItem::selectLayer(int selector) const
{
    const LumfRepresentationItem* layering = findLayeringItem(*this);
    // Without a layering operator count is 0, so the lower layer is null, while the top layer
    // falls back to the single layer. With three sub-items, selector 0 takes sub-item 2 and
    // selector 1 takes sub-item 1.
    const std::size_t count = layering ? layering->getNumSubItems() : 0;
    switch (selector) {
    case topLayerSelector:
        if (!layering)
            return getLayer(0);
        return count > 0 ? layering->getSubItem(count - 1) : nullptr;
    case lowerLayerSelector:
        return count >= 2 ? layering->getSubItem(count - 2) : nullptr;
    case wholeItemSelector:
        return const_cast<LumfRepresentationItem*>(this);
    default:
        return nullptr;
    }
}

std::vector<int> LumfRepresentationItem::getLayerSelectors() const
{
    const LumfRepresentationItem* layering = findLayeringItem(*this);
    if (!layering || layering->getNumSubItems() == 1)
        return { topLayerSelector };
    // One selector per layer, bottom first: three layers give 1, 1, 0.
    std::vector<int> selectors(layering->getNumSubItems(), lowerLayerSelector);
    if (!selectors.empty())
        selectors.back() = topLayerSelector;
    return selectors;
}

LumfRepresentationItem* getRootRepresentation(LumfItem* item)
{
    auto* root = dynamic_cast<LumfRepresentationItem*>(item);
    if (!root)
        return nullptr;
    // The climb stops at the first parent that is not a representation item, or at the end of the
    // tree.
    while (auto* parent = dynamic_cast<LumfRepresentationItem*>(root->getParent()))
        root = parent;
    return root;
}

LumfRepresentationItem* getEnclosingRootRepresentation(LumfItem* item)
{
    return getRootRepresentation(findRepresentationAtOrAbove(item));
}

// Gives -1 when no representation encloses the item, and also when no layer holds it, as for a
// filter wrapped around the layers.
int getLayerIndex(const LumfItem* item)
{
    const LumfRepresentationItem* root
        = getEnclosingRootRepresentation(const_cast<LumfItem*>(item));
    if (!root)
        return -1;
    for (std::size_t position = 0; position < root->getNumLayers(); ++position)
        if (layerHolds(root->getLayer(position), item))
            return static_cast<int>(position);
    return -1;
}

int getLayerSelector(const LumfItem* item)
{
    const LumfRepresentationItem* root
        = getEnclosingRootRepresentation(const_cast<LumfItem*>(item));
    if (!root)
        return noLayerSelector;
    for (const int selector : root->getLayerSelectors())
        if (layerHolds(root->selectLayer(selector), item))
            return selector;
    return noLayerSelector;
}

std::map<std::pair<int, int>, LumfResourceItem*> collectResourcesByLayer(
    LumfItem* item, bool normalizeKeys)
{
    std::map<std::pair<int, int>, LumfResourceItem*> byLayer;
    forEachItemInSubtree(item, [&](LumfItem& current) {
        const auto* representation = dynamic_cast<const LumfRepresentationItem*>(&current);
        if (!representation)
            return;
        // The index is counted from the root of the whole tree, even when the walk starts further
        // down. Resources outside the layers are collected under -1.
        const int layer = getLayerIndex(representation);
        for (const auto& [key, resourceItem] : representation->getResources()) {
            if (!resourceItem)
                continue;
            const int storedKey = normalizeKeys ? getCanonicalResourceSemantic(key) : key;
            // A later item with the same layer and key replaces the earlier one. Normalising makes
            // this more likely, since different keys can share a canonical semantic.
            byLayer[{ layer, storedKey }] = resourceItem.get();
        }
    });
    return byLayer;
}

} // namespace lumf::resource
