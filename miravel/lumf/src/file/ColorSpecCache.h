/*
 * Defines the map behind a file's colour-spec cache, which shares ownership of its entries.
 */
#pragma once

#include <lumf/LumfFile.h>
#include <lumf/resource/ColorSpecCacheEntry.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace lumf {

struct LumfFile::ColorSpecCache {
    std::map<std::string, boost::shared_ptr<ColorSpecCacheEntry>> entries;
};

} // namespace lumf
