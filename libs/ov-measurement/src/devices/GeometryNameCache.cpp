#include "devices/GeometryNameCache.h"

#include <ov/measurement/Geometry.h>

namespace ov::measurement::detail {

std::vector<std::size_t> GeometryNameCache::positionsKnownBy(
    const GeometryList& geometries, const std::wstring& name)
{
    const std::lock_guard lock(m_mutex);
    if (!namesUnchanged(geometries))
        restart(geometries);
    else if (const auto found = m_answers.find(name); found != m_answers.end())
        return found->second;

    std::vector<std::size_t> positions;
    for (std::size_t position = 0; position < geometries.size(); ++position)
        if (geometries[position]->isKnownBy(name))
            positions.push_back(position);
    if (m_answers.size() >= maximumNames)
        m_answers.clear();
    m_answers.emplace(name, positions);
    return positions;
}

void GeometryNameCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_geometryNames.clear();
    m_answers.clear();
}

bool GeometryNameCache::namesUnchanged(const GeometryList& geometries) const
{
    if (m_geometryNames.size() != geometries.size() || m_answers.empty())
        return false;
    for (std::size_t position = 0; position < geometries.size(); ++position)
        if (geometries[position]->getName() != m_geometryNames[position])
            return false;
    return true;
}

void GeometryNameCache::restart(const GeometryList& geometries)
{
    m_answers.clear();
    m_geometryNames.clear();
    for (const GeometryPtr& geometry : geometries)
        m_geometryNames.push_back(geometry->getName());
}

} // namespace ov::measurement::detail
