#include <lumf/resource/ResourceCache.h>

#include <boost/functional/hash.hpp>

namespace lumf::resource {

// Boost's hash of the whole list, as the cache has always used.
std::size_t ResourceLocationsHash::operator()(
    const std::vector<std::string>& locations) const noexcept
{
    return boost::hash<std::vector<std::string>>()(locations);
}

} // namespace lumf::resource
