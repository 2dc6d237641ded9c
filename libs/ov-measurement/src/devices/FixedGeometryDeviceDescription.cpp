/*
 * Keeps a device's ordered list of shared geometries and answers lookups by name or position.
 * Order matters, since the single-result name lookup returns the first match. Geometries enter
 * either one at a time, with duplicates folded into the held one, or as a whole list that replaces
 * the old one unchecked.
 */
#include <ov/measurement/FixedGeometryDeviceDescription.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/geometry/Aperture.h>

#include <algorithm>
#include <stdexcept>

namespace ov::measurement {

FixedGeometryDeviceDescription::~FixedGeometryDeviceDescription() = default;

std::vector<GeometryPtr> FixedGeometryDeviceDescription::getGeometries(const std::wstring& name) const
{
    // Several geometries may answer to one name; the result shares ownership with the list and is
    // empty when none does.
    std::vector<GeometryPtr> known;
    for (const GeometryPtr& geometry : m_geometries)
        if (geometry->isKnownBy(name))
            known.push_back(geometry);
    return known;
}

std::shared_ptr<const Geometry> FixedGeometryDeviceDescription::getGeometry(const std::wstring& name) const
{
    for (const GeometryPtr& geometry : m_geometries)
        if (geometry->isKnownBy(name))
            return geometry;
    return nullptr;
}

GeometryPtr FixedGeometryDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // A caller should go on with the returned pointer: when an equal geometry is already held,
    // that one comes back and the argument is not stored.
    for (const GeometryPtr& held : m_geometries)
        if (held->isSameGeometry(*geometry))
            return held;
    m_geometries.push_back(geometry);
    return geometry;
}

std::shared_ptr<const geometry::Aperture> FixedGeometryDeviceDescription::createDefaultAperture(const std::wstring&) const
{
    return nullptr;
}

// The reference points into the list, so adding a geometry or replacing the list can invalidate
// it. With three geometries, positions 0 to 2 are valid and 3 throws.
const GeometryPtr& FixedGeometryDeviceDescription::getGeometry(std::uint64_t position) const
{
    if (position >= m_geometries.size())
        throw std::out_of_range(ov::formatText("geometry index %d is out of range", position));
    return m_geometries[position];
}

bool FixedGeometryDeviceDescription::hasGeometry(const std::wstring& name) const
{
    return std::any_of(m_geometries.begin(), m_geometries.end(),
                       [&name](const GeometryPtr& geometry) { return geometry->isKnownBy(name); });
}

void FixedGeometryDeviceDescription::setGeometries(GeometryList geometries)
{
    m_geometries = std::move(geometries);
}

void FixedGeometryDeviceDescription::throwInvalidGeometryType()
{
    throw std::runtime_error("invalid geometry type");
}

} // namespace ov::measurement
