#include <miravel/brdf/LayerTextureCache.h>

#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>

#include <boost/make_shared.hpp>

#include <mutex>

namespace MIRAVEL::brdf {

using lumf::resource::LumfResourceItem;

LayerTextureCache::PreparedResource LayerTextureCache::get(const LumfResourceItem* item)
{
    if (item == nullptr) {
        return {};
    }
    PreparedResource found;
    {
        std::shared_lock lock(m_mutex);
        if (const auto it = m_itemMap.find(item); it != m_itemMap.end()) {
            found = it->second;
        }
    }
    return found ? found : buildEntry(item);
}

// The lookup is repeated under the exclusive lock so that threads racing for
// one item end with the single resource the first of them prepared.
LayerTextureCache::PreparedResource LayerTextureCache::buildEntry(const LumfResourceItem* item)
{
    std::unique_lock lock(m_mutex);
    if (const auto it = m_itemMap.find(item); it != m_itemMap.end() && it->second) {
        return it->second;
    }
    const std::size_t hash = item->computeHash(true);
    PreparedResource result;
    if (const auto it = m_identityMap.find(hash); it != m_identityMap.end()) {
        result = it->second;
    } else {
        result = prepareResource(*item);
    }
    if (result) {
        m_identityMap.emplace(hash, result);
        m_itemMap.emplace(item, result);
    }
    return result;
}

// Without target settings nothing is resampled, resized, mirrored or
// converted: the resource is shared as it is, or copied only to make its
// components one.
LayerTextureCache::PreparedResource LayerTextureCache::prepareResource(const LumfResourceItem& item)
{
    const auto resource = item.computeResource();
    if (!resource || resource->components.size() < 2) {
        return resource;
    }
    auto merged = boost::make_shared<lumf::resource::Resource>(*resource);
    merged->mergeComponents();
    return merged;
}

void LayerTextureCache::clear()
{
    m_itemMap.clear();
    m_identityMap.clear();
}

} // namespace MIRAVEL::brdf
