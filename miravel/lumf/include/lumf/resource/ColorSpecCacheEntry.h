#pragma once

#include <boost/enable_shared_from_this.hpp>

#include <string>

namespace lumf {

class LumfFile;

/// Base of every cached colour specification. Knows the file whose cache
/// holds it (null and an empty key once detached); never touches a cache.
/// Lives below the file layer so colour specifications can be built
/// without it; only `LumfFile` sets the file and key.
class ColorSpecCacheEntry : public boost::enable_shared_from_this<ColorSpecCacheEntry> {
public:
    ColorSpecCacheEntry() = default;
    ColorSpecCacheEntry(const ColorSpecCacheEntry&) = delete;
    ColorSpecCacheEntry& operator=(const ColorSpecCacheEntry&) = delete;
    virtual ~ColorSpecCacheEntry();

    LumfFile* getFile() const noexcept { return m_file; }
    const std::string& getCacheKey() const noexcept { return m_cacheKey; }

private:
    friend class LumfFile;
    LumfFile* m_file = nullptr;
    std::string m_cacheKey;
};

} // namespace lumf
