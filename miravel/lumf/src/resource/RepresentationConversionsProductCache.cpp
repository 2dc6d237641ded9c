/*
 * Remembers the product resource made from a colour and a Fresnel item. Buckets are keyed by the
 * colour's hash alone, so find settles a match by comparing both items.
 */
#include <lumf/resource/RepresentationConversions.h>

namespace lumf::resource {

FresnelProductCache::FresnelProductCache() = default;

FresnelProductCache::~FresnelProductCache() = default;

ResourcePtr FresnelProductCache::find(
    const LumfResourceItem& colour, const LumfResourceItem& fresnel) const
{
    const auto bucket = entries.find(colour.computeHash(false));
    if (bucket == entries.end())
        return nullptr;
    for (const Entry& entry : bucket->second)
        if (entry.colour->isEquivalent(&colour, false)
            && entry.fresnel->isEquivalent(&fresnel, false))
            return entry.product;
    return nullptr;
}

void FresnelProductCache::insert(
    const LumfResourceItem& colour, const LumfResourceItem& fresnel, const ResourcePtr& product)
{
    // The entry holds clones of both items. Inserting an equal pair again appends a second entry,
    // and find keeps returning the earlier one.
    entries[colour.computeHash(false)].push_back(
        Entry { colour.clone(false), fresnel.clone(false), product });
}

} // namespace lumf::resource
