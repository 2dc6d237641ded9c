/*
 * Keeps the answers of name lookups together with a snapshot of the geometry names they rest on. A
 * lookup first asks for a remembered answer and, failing that, searches the list and stores the
 * result. Storing is also where the snapshot is checked and outdated answers are dropped.
 */
#include "devices/GeometryNameCache.h"

#include <ov/measurement/Geometry.h>
#include <ov/measurement/GeometryName.h>

#include "GeometryRenames.h"

namespace ov::measurement::detail {

void GeometryNameCache::clear()
{
    const std::unique_lock lock(m_mutex);
    // Emptying the snapshot too makes its size differ from that of a non-empty list, so the next
    // stored answer takes the names afresh even if the rename count has not moved.
    m_geometryNames.clear();
    m_answers.clear();
}

std::uint64_t GeometryNameCache::currentRenameCount()
{
    return geometryRenameCount();
}

GeometryNameCache::GeometryList GeometryNameCache::findGeometriesKnownBy(
    const GeometryList& geometries, const std::wstring& name)
{
    const GeometryName parsed(name); // read once for all geometries
    GeometryList known;
    for (const GeometryPtr& geometry : geometries)
        if (geometry->isKnownBy(parsed))
            known.push_back(geometry);
    return known;
}

const GeometryNameCache::GeometryList* GeometryNameCache::remembered(
    const std::wstring& name, std::uint64_t renames) const
{
    if (renames != m_checkedAtRenames)
        return nullptr;
    // The pointer leads into the map and holds only while the caller keeps the lock. A remembered
    // empty list is an answer as well, so an unknown name is not searched for again.
    const auto found = m_answers.find(name);
    return found != m_answers.end() ? &found->second : nullptr;
}

void GeometryNameCache::remember(const GeometryList& geometries, const std::wstring& name,
    const GeometryList& answer, std::uint64_t renames)
{
    const bool upToDate
        = renames == m_checkedAtRenames && m_geometryNames.size() == geometries.size();
    // The names are compared one by one only if the count or the size differs. If the count went
    // from 7 to 8 for a geometry of another list, the names still agree and the answers survive.
    if (!upToDate && !namesUnchanged(geometries)) {
        m_answers.clear();
        m_geometryNames.clear();
        for (const GeometryPtr& geometry : geometries)
            m_geometryNames.push_back(geometry->getName());
    }
    m_checkedAtRenames = renames;
    // With 256 answers stored, a further name empties the map and becomes its first entry; the
    // name snapshot remains valid.
    if (m_answers.size() >= maximumNames)
        m_answers.clear();
    m_answers.emplace(name, answer);
}

bool GeometryNameCache::namesUnchanged(const GeometryList& geometries) const
{
    if (m_geometryNames.size() != geometries.size())
        return false;
    for (std::size_t position = 0; position < geometries.size(); ++position)
        if (geometries[position]->getName() != m_geometryNames[position])
            return false;
    return true;
}

} // namespace ov::measurement::detail
