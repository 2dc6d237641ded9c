#pragma once

#include <lumf/resource/Resource.h>

#include <boost/functional/hash.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace lumf::resource {

/// Resources already read in one build of an item tree, by their whole
/// "ResourceLocations" list, so that lookups of the same locations share one
/// `Resource` object.
using ResourceCache = std::unordered_map<std::vector<std::string>, ResourcePtr,
    boost::hash<std::vector<std::string>>>;

} // namespace lumf::resource
