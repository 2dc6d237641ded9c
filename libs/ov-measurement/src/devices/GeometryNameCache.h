#pragma once

#include <ov/measurement/GeometryFwd.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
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
/// read lock while they use it; a new answer is found without the lock and
/// stored under the write lock.
class GeometryNameCache {
public:
    using GeometryList = std::vector<GeometryPtr>;

    /// Calls `use` with the geometries of `geometries` known by `name`, in
    /// list order, and returns what it returns.
    template <typename Use>
    auto useGeometriesKnownBy(const GeometryList& geometries, const std::wstring& name, Use&& use)
    {
        const std::uint64_t renames = currentRenameCount();
        {
            const std::shared_lock lock(m_mutex);
            if (const GeometryList* answer = remembered(name, renames))
                return use(*answer);
        }
        GeometryList answer = findGeometriesKnownBy(geometries, name);
        {
            const std::unique_lock lock(m_mutex);
            remember(geometries, name, answer, renames);
        }
        return use(std::as_const(answer));
    }

    void clear();

private:
    static std::uint64_t currentRenameCount();
    static GeometryList findGeometriesKnownBy(
        const GeometryList& geometries, const std::wstring& name);
    /// The remembered answer to `name`, or null when there is none or a
    /// geometry may have been renamed since it was found. Under a read lock.
    const GeometryList* remembered(const std::wstring& name, std::uint64_t renames) const;
    /// Stores the answer, first dropping those of names that changed. Under
    /// the write lock.
    void remember(const GeometryList& geometries, const std::wstring& name,
        const GeometryList& answer, std::uint64_t renames);
    bool namesUnchanged(const GeometryList& geometries) const;

    /// Beyond this many names (a file naming every sample differently) the
    /// answers start over.
    static constexpr std::size_t maximumNames = 256;

    mutable std::shared_mutex m_mutex;
    /// The rename count at which the names below were last seen to hold.
    std::uint64_t m_checkedAtRenames = 0;
    std::vector<std::wstring> m_geometryNames;
    std::unordered_map<std::wstring, GeometryList> m_answers;
};

} // namespace ov::measurement::detail
