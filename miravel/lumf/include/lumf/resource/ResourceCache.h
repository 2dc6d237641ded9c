#pragma once

#include <lumf/resource/Resource.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumf::resource {

/// The hash of a "ResourceLocations" list; defined out of line so that the
/// users of the cache do not compile Boost's hashing.
struct ResourceLocationsHash {
    std::size_t operator()(const std::vector<std::string>& locations) const noexcept;
};

/// Resources already read in one build of an item tree, by their whole
/// "ResourceLocations" list, so that lookups of the same locations share one
/// `Resource` object.
using ResourceCache
    = std::unordered_map<std::vector<std::string>, ResourcePtr, ResourceLocationsHash>;

} // namespace lumf::resource
