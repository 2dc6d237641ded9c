// Who holds which resource data in an item tree: deep copies get data of
// their own, and before a write every stored resource location is claimed by
// one piece of data only.

#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <boost/smart_ptr/owner_less.hpp>

#include <map>
#include <string>
#include <vector>

namespace lumf::resource {

void detachSharedResources(LumfItem* item)
{
    // Keyed by identity: items that shared one object share its one copy.
    std::map<ResourcePtr, ResourcePtr, boost::owner_less<ResourcePtr>> copies;
    forEachItemInSubtree(item, [&copies](LumfItem& visited) {
        auto* resourceItem = dynamic_cast<LumfResourceItem*>(&visited);
        if (!resourceItem)
            return;
        const ResourcePtr original = resourceItem->getResource();
        if (!original)
            return;
        auto [entry, inserted] = copies.try_emplace(original);
        if (inserted)
            entry->second = copyResource(*original);
        resourceItem->setResource(entry->second, false);
    });
}

void LumfMaterialItem::detachConflictingResourceLocations(
    const std::vector<LumfRepresentationItem*>& items)
{
    std::map<std::vector<std::string>, ResourcePtr> dataByLocations;
    for (LumfRepresentationItem* representation : items) {
        forEachItemInSubtree(representation, [&dataByLocations](LumfItem& visited) {
            auto* resourceItem = dynamic_cast<LumfResourceItem*>(&visited);
            if (!resourceItem || resourceItem->getResourceLocations().empty())
                return;
            const ResourcePtr data = resourceItem->getResource();
            if (!data) {
                resourceItem->clearResourceLocations();
                return;
            }
            const auto [entry, inserted]
                = dataByLocations.try_emplace(resourceItem->getResourceLocations(), data);
            // Another object under the same locations is data the stored
            // resource no longer holds: it is written as a new resource.
            if (!inserted && entry->second.get() != data.get())
                resourceItem->clearResourceLocations();
        });
    }
}

} // namespace lumf::resource
