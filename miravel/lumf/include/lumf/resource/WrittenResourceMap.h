#pragma once

#include <lumf/resource/Resource.h>

#include <boost/smart_ptr/owner_less.hpp>

#include <map>
#include <vector>

namespace lumf {
class LumfResourceLookupOperatorNode;
}

namespace lumf::resource {

/// The lookup-operator nodes written so far in one save, by the resource
/// whose data they reference (keyed by object identity), so that a resource
/// shared in memory stays shared in the file.
using WrittenResourceMap = std::map<ResourcePtr, std::vector<LumfResourceLookupOperatorNode*>,
    boost::owner_less<ResourcePtr>>;

} // namespace lumf::resource
