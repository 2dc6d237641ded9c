/*
 * Keeps a file's colour-spec entries by key and maintains each entry's link back to the file and
 * key, which is set on caching and cleared on removal.
 */
#include "ColorSpecCache.h"

namespace lumf {

LumfFile::ColorSpecCachePtr LumfFile::makeColorSpecCache()
{
    return ColorSpecCachePtr(new ColorSpecCache);
}

void LumfFile::ColorSpecCacheDeleter::operator()(ColorSpecCache* cache) const
{
    delete cache;
}

void LumfFile::detach(const boost::shared_ptr<ColorSpecCacheEntry>& entry)
{
    ColorSpecCacheEntry* cached = entry.get();
    // An entry since cached by another file carries that file's link, which must survive its
    // removal here.
    if (cached && cached->m_file == this) {
        cached->m_file = nullptr;
        cached->m_cacheKey.clear();
    }
}

boost::shared_ptr<LumfFile::ColorSpecCacheEntry> LumfFile::getCachedColorSpec(
    const std::string& key) const
{
    const auto found = m_colorSpecCache->entries.find(key);
    // Null means either an unknown key or a key cached with a null entry.
    return found == m_colorSpecCache->entries.end() ? nullptr : found->second;
}

void LumfFile::cacheColorSpec(
    const std::string& key, const boost::shared_ptr<ColorSpecCacheEntry>& entry)
{
    // `emplace` would keep an existing entry, so the old one is detached and erased first.
    removeCachedColorSpec(key);
    m_colorSpecCache->entries.emplace(key, entry);
    if (entry) {
        entry->m_file = this;
        entry->m_cacheKey = key;
    }
}

void LumfFile::removeCachedColorSpec(const std::string& key)
{
    const auto found = m_colorSpecCache->entries.find(key);
    if (found == m_colorSpecCache->entries.end())
        return;
    detach(found->second);
    m_colorSpecCache->entries.erase(found);
}

} // namespace lumf
