#pragma once

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <map>
#include <shared_mutex>

namespace lumf::resource {
class LumfResourceItem;
class Resource;
} // namespace lumf::resource

namespace MIRAVEL::brdf {

/// Turns a coating layer's resource items into prepared resources once and
/// keeps them, so that every getter and every thread sees one object per
/// resource. Items that stand for the same resource (equal resource hash)
/// share one prepared resource.
///
/// Ownership: lives inside its coating layer; prepared resources are shared
/// with the callers and outlive the entries. Thread safety: `get` may run on
/// several threads at once; `clear` takes no lock and must not overlap a
/// lookup. Exceptions: the standard length and lock errors of the maps and
/// the lock.
class LayerTextureCache {
public:
    using PreparedResource = boost::shared_ptr<lumf::resource::Resource>;

    /// The prepared resource of `item`; empty for a null item or one
    /// without a resource.
    PreparedResource get(const lumf::resource::LumfResourceItem* item);
    void clear();

private:
    PreparedResource buildEntry(const lumf::resource::LumfResourceItem* item);
    static PreparedResource prepareResource(const lumf::resource::LumfResourceItem& item);

    std::shared_mutex m_mutex;
    std::map<const lumf::resource::LumfResourceItem*, PreparedResource> m_itemMap;
    std::map<std::size_t, PreparedResource> m_identityMap;
};

} // namespace MIRAVEL::brdf
