#pragma once

#include <ov/measurement/GeometryFwd.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ov::measurement::detail {

/// Remembers which positions of a geometry list answer to a name, so that the
/// lookups an import makes for every sample do not ask every geometry to read
/// the name again.
///
/// An answer depends on the geometries' names and on their immutable
/// directions and angles. The owner clears the cache whenever the list
/// changes; a renamed geometry is noticed by comparing the names with those
/// the answers were found with. Safe for concurrent readers.
class GeometryNameCache {
public:
    using GeometryList = std::vector<GeometryPtr>;

    /// The positions of the geometries of `geometries` whose isKnownBy
    /// accepts `name`, in list order.
    std::vector<std::size_t> positionsKnownBy(
        const GeometryList& geometries, const std::wstring& name);
    void clear();

private:
    /// Whether the list still holds geometries of the names the answers were
    /// found with.
    bool namesUnchanged(const GeometryList& geometries) const;
    void restart(const GeometryList& geometries);

    /// Beyond this many names (a file naming every sample differently) the
    /// answers start over.
    static constexpr std::size_t maximumNames = 256;

    std::mutex m_mutex;
    std::vector<std::wstring> m_geometryNames;
    std::unordered_map<std::wstring, std::vector<std::size_t>> m_answers;
};

} // namespace ov::measurement::detail
