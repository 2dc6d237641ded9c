#include <lumf/resource/LumfRepresentationItem.h>

#include "LumfLog.h"

#include <cstddef>
#include <vector>

namespace lumf::resource {

namespace {

/// Appends the representation items of `type` at and below `item` in
/// pre-order, stopping once `limit` are found. Only representation items
/// can match, so below a representation item only its sub-items are
/// searched, never its resource trees.
void collectItemsOfTypeBelow(
    LumfItem& item, int type, std::size_t limit, std::vector<LumfRepresentationItem*>& found)
{
    if (found.size() >= limit)
        return;
    if (auto* representation = dynamic_cast<LumfRepresentationItem*>(&item)) {
        if (representation->getItemType() == type)
            found.push_back(representation);
        for (std::size_t i = 0; i < representation->getNumSubItems(); ++i)
            collectItemsOfTypeBelow(*representation->getSubItem(i), type, limit, found);
        return;
    }
    for (std::size_t i = 0; i < item.getNumChildren(); ++i)
        if (LumfItem* child = item.getChild(i))
            collectItemsOfTypeBelow(*child, type, limit, found);
}

} // namespace

LumfRepresentationItem* LumfRepresentationItem::findDescendant(LumfItem* item, int type)
{
    if (!item)
        return nullptr;
    if (auto* representation = dynamic_cast<LumfRepresentationItem*>(item);
        representation && representation->getItemType() == type)
        return representation;
    // Whether the match is unique is all that counts: two are enough to know.
    std::vector<LumfRepresentationItem*> found;
    collectItemsOfTypeBelow(*item, type, 2, found);
    if (found.size() > 1) {
        LUMF_LOG(warning) << L"Found multiple nodes unexpectedly";
        return nullptr;
    }
    return found.empty() ? nullptr : found.front();
}

} // namespace lumf::resource
