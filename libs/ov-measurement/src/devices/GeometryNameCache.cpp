#include "devices/GeometryNameCache.h"

#include <ov/measurement/Geometry.h>
#include <ov/measurement/GeometryName.h>

#include "GeometryRenames.h"

#include <mutex>

namespace ov::measurement::detail {

GeometryNameCache::Answer GeometryNameCache::geometriesKnownBy(
    const GeometryList& geometries, const std::wstring& name)
{
    const std::uint64_t renames = geometryRenameCount();
    {
        const std::shared_lock lock(m_mutex);
        if (Answer answer = remembered(name, renames))
            return answer;
    }

    // Read the name once for all geometries, without holding the lock.
    const GeometryName parsed(name);
    auto known = std::make_shared<GeometryList>();
    for (const GeometryPtr& geometry : geometries)
        if (geometry->isKnownBy(parsed))
            known->push_back(geometry);
    Answer answer = std::move(known);

    const std::unique_lock lock(m_mutex);
    bringUpToDate(geometries, renames);
    if (m_answers.size() >= maximumNames)
        m_answers.clear();
    m_answers.emplace(name, answer);
    return answer;
}

void GeometryNameCache::clear()
{
    const std::unique_lock lock(m_mutex);
    m_geometryNames.clear();
    m_answers.clear();
}

GeometryNameCache::Answer GeometryNameCache::remembered(
    const std::wstring& name, std::uint64_t renames) const
{
    if (renames != m_checkedAtRenames)
        return nullptr;
    const auto found = m_answers.find(name);
    return found != m_answers.end() ? found->second : nullptr;
}

void GeometryNameCache::bringUpToDate(const GeometryList& geometries, std::uint64_t renames)
{
    if (renames == m_checkedAtRenames && m_geometryNames.size() == geometries.size())
        return;
    if (!namesUnchanged(geometries)) {
        m_answers.clear();
        m_geometryNames.clear();
        for (const GeometryPtr& geometry : geometries)
            m_geometryNames.push_back(geometry->getName());
    }
    m_checkedAtRenames = renames;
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
