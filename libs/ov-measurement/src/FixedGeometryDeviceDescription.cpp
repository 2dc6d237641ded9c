/*
 * Keeps a device's fixed list of geometries and answers lookups by name through a cache over that
 * list. Lookups pass m_geometries and a small function to the cache, which hands the function the
 * matching geometries. Since the remembered answers depend on the list, each method here that
 * changes it must clear the cache afterwards.
 */
#include <ov/measurement/FixedGeometryDeviceDescription.h>

#include "devices/GeometryNameCache.h"

#include <ov/base/NumberText.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/geometry/Aperture.h>

#include <stdexcept>

namespace ov::measurement {

FixedGeometryDeviceDescription::NameCacheSlot::NameCacheSlot()
    : m_cache(std::make_unique<detail::GeometryNameCache>())
{
}

// The source's cache is deliberately not taken over: the copy starts with an empty cache of its
// own.
FixedGeometryDeviceDescription::NameCacheSlot::NameCacheSlot(const NameCacheSlot&)
    : NameCacheSlot()
{
}

FixedGeometryDeviceDescription::NameCacheSlot&
FixedGeometryDeviceDescription::NameCacheSlot::operator=(const NameCacheSlot&)
{
    // Answers remembered for the old list must not outlive an assignment, so they are dropped and
    // none are taken from the source.
    m_cache->clear();
    return *this;
}

FixedGeometryDeviceDescription::NameCacheSlot::~NameCacheSlot() = default;

FixedGeometryDeviceDescription::~FixedGeometryDeviceDescription() = default;

std::vector<GeometryPtr> FixedGeometryDeviceDescription::getGeometries(
    const std::wstring& name) const
{
    return (*m_nameCache).useGeometriesKnownBy(m_geometries, name, [](const GeometryList& known) {
        return known;
    });
}

std::shared_ptr<const Geometry> FixedGeometryDeviceDescription::getGeometry(
    const std::wstring& name) const
{
    return (*m_nameCache)
        .useGeometriesKnownBy(
            m_geometries, name, [](const GeometryList& known) -> std::shared_ptr<const Geometry> {
                // front() on an empty list is undefined, so an unknown name is answered with null
                // first. With several matches, the first one wins.
                if (known.empty())
                    return nullptr;
                return known.front();
            });
}

GeometryPtr FixedGeometryDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // If an equal geometry is already held, that one is returned and the argument is not stored.
    // Callers should go on with the returned pointer, which may be a different object from the one
    // they passed.
    for (const GeometryPtr& held : m_geometries)
        if (held->isSameGeometry(*geometry))
            return held;
    m_geometries.push_back(geometry);
    (*m_nameCache).clear();
    return geometry;
}

std::shared_ptr<const geometry::Aperture> FixedGeometryDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return nullptr;
}

const GeometryPtr& FixedGeometryDeviceDescription::getGeometry(std::uint64_t position) const
{
    if (position >= m_geometries.size())
        throw std::out_of_range(ov::formatText("geometry index %d is out of range", position));
    return m_geometries[position];
}

bool FixedGeometryDeviceDescription::hasGeometry(const std::wstring& name) const
{
    return (*m_nameCache).useGeometriesKnownBy(m_geometries, name, [](const GeometryList& known) {
        return !known.empty();
    });
}

void FixedGeometryDeviceDescription::setGeometries(GeometryList geometries)
{
    m_geometries = std::move(geometries);
    (*m_nameCache).clear();
}

void FixedGeometryDeviceDescription::throwInvalidGeometryType()
{
    throw std::runtime_error("invalid geometry type");
}

} // namespace ov::measurement
