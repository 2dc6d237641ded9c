#pragma once

#include <ov/measurement/GeometryFwd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ov::measurement::detail {

/// Remembers which geometries of a list answer to a name, so that the lookups
/// an import makes for every sample neither ask every geometry again nor read
/// the name again.
///
/// An answer depends on the geometries' names and on their immutable
/// directions and angles. The owner clears the cache whenever the list
/// changes; a renamed geometry is noticed through the process-wide count of
/// renames, and the names are compared only when that count has moved.
///
/// Safe for concurrent use: lookups that find a remembered answer share a
/// read lock and take one reference to an immutable answer; a new answer is
/// found without the lock and stored under a write lock.
class GeometryNameCache {
public:
    using GeometryList = std::vector<GeometryPtr>;
    /// The geometries of a list known by one name, in list order.
    using Answer = std::shared_ptr<const GeometryList>;

    Answer geometriesKnownBy(const GeometryList& geometries, const std::wstring& name);
    void clear();

private:
    /// The remembered answer to `name`, or empty when there is none or a
    /// geometry may have been renamed since it was found. Under a read lock.
    Answer remembered(const std::wstring& name, std::uint64_t renames) const;
    /// Makes the remembered answers those of the list's present names. Under
    /// the write lock.
    void bringUpToDate(const GeometryList& geometries, std::uint64_t renames);
    bool namesUnchanged(const GeometryList& geometries) const;

    /// Beyond this many names (a file naming every sample differently) the
    /// answers start over.
    static constexpr std::size_t maximumNames = 256;

    mutable std::shared_mutex m_mutex;
    /// The rename count at which the names below were last seen to hold.
    std::uint64_t m_checkedAtRenames = 0;
    std::vector<std::wstring> m_geometryNames;
    std::unordered_map<std::wstring, Answer> m_answers;
};

} // namespace ov::measurement::detail
