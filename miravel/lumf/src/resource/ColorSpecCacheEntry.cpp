/*
 * Empties the cache key when a cache entry is destroyed.
 */
#include <lumf/resource/ColorSpecCacheEntry.h>

namespace lumf {

ColorSpecCacheEntry::~ColorSpecCacheEntry()
{
    m_cacheKey.clear();
}

} // namespace lumf
