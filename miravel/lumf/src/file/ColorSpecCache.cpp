#include <lumf/LumfFile.h>

namespace lumf {

void LumfFile::detach(CacheMap::iterator entry)
{
    ColorSpecCacheEntry* cached = entry->second.get();
    if (cached && cached->m_file == this) {
        cached->m_file = nullptr;
        cached->m_cacheKey.clear();
    }
}

boost::shared_ptr<LumfFile::ColorSpecCacheEntry> LumfFile::getCachedColorSpec(
    const std::string& key) const
{
    const auto found = m_colorSpecCache.find(key);
    return found == m_colorSpecCache.end() ? nullptr : found->second;
}

void LumfFile::cacheColorSpec(
    const std::string& key, const boost::shared_ptr<ColorSpecCacheEntry>& entry)
{
    removeCachedColorSpec(key);
    m_colorSpecCache.emplace(key, entry);
    if (entry) {
        entry->m_file = this;
        entry->m_cacheKey = key;
    }
}

void LumfFile::removeCachedColorSpec(const std::string& key)
{
    const auto found = m_colorSpecCache.find(key);
    if (found == m_colorSpecCache.end())
        return;
    detach(found);
    m_colorSpecCache.erase(found);
}

} // namespace lumf
