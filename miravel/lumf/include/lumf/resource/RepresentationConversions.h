#pragma once

#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lumf::resource {

class LumfItem;

/// The colour × Fresnel products made during one Fresnel pre-multiplication
/// run, so that representation items whose colour and Fresnel resource trees
/// are equivalent (`LumfResourceItem::isEquivalent` with onlyEnabled false)
/// end up sharing one product resource.
///
/// The cache keeps shallow copies of both trees (sharing their resources), not
/// the items themselves: a pre-multiplication turns the colour item into a
/// lookup of the product and may delete the Fresnel item, and a later item
/// must still find the pair as it was before.
///
/// Ownership: owns its tree copies; products are shared. Thread safety: none;
/// one run on one thread. Nothing throws but for allocation.
class FresnelProductCache final {
public:
    FresnelProductCache();
    ~FresnelProductCache();
    FresnelProductCache(const FresnelProductCache&) = delete;
    FresnelProductCache& operator=(const FresnelProductCache&) = delete;

    /// The product made for trees equivalent to `colour` and `fresnel`;
    /// null when there is none.
    ResourcePtr find(const LumfResourceItem& colour, const LumfResourceItem& fresnel) const;
    /// Remembers `product` for the trees as they are now.
    void insert(const LumfResourceItem& colour, const LumfResourceItem& fresnel,
        const ResourcePtr& product);

private:
    struct Entry {
        std::unique_ptr<LumfResourceItem> colour;
        std::unique_ptr<LumfResourceItem> fresnel;
        ResourcePtr product;
    };
    /// Entries by the hash of their colour tree.
    std::unordered_map<std::size_t, std::vector<Entry>> entries;
};

/// Applies `LumfRepresentationItem::premultiplyFresnel` to the representation
/// items of the subtree of `item` (the item first) with one product cache.
/// Resource items are not entered, nor is an item that was just changed.
/// True when at least one item changed; false for a null item.
bool premultiplyFresnelInTree(LumfItem* item);

} // namespace lumf::resource
