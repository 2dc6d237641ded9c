/*
 * Implements the geometry of a measurement with a single spot as a grid of one row and one column.
 * Emitter, pickup and aperture are the same everywhere, so the overloads that take a position
 * ignore it; those for emitter and pickup forward to the overloads without arguments, which a
 * class such as SphereGeometry supplies.
 */
#include <ov/measurement/SpotGeometry.h>

#include <ov/measurement/geometry/UninitializedAperture.h>

namespace ov::measurement {

SpotGeometry::SpotGeometry(
    geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination)
    : Geometry(name, illumination)
    , m_aperture(std::move(aperture))
{
}

// The placeholder fills the aperture pointer until Record<SpotGeometry> reads the real one, so the
// aperture getters give nothing meaningful before that.
SpotGeometry::SpotGeometry(const ov::serialization::UnarchivingKey& key)
    : Geometry(key)
    , m_aperture(ov::make_not_null_shared<serialization_detail::UninitializedAperture>())
{
}

std::uint64_t SpotGeometry::getRows() const
{
    return 1;
}

std::uint64_t SpotGeometry::getColumns() const
{
    return 1;
}

bool SpotGeometry::hasSpatiallyConstantEmitter() const
{
    return true;
}

bool SpotGeometry::hasSpatiallyConstantPickup() const
{
    return true;
}

geometry::SampleSourcePtr SpotGeometry::getEmitter(std::uint64_t, std::uint64_t) const
{
    return getEmitter();
}

geometry::SampleSourcePtr SpotGeometry::getPickup(std::uint64_t, std::uint64_t) const
{
    return getPickup();
}

geometry::AperturePtr SpotGeometry::getAperture(std::uint64_t, std::uint64_t) const
{
    return m_aperture;
}

geometry::AperturePtr SpotGeometry::getAperture() const
{
    return m_aperture;
}

double SpotGeometry::getApertureDiameter() const
{
    return m_aperture->getDiameterMM();
}

bool SpotGeometry::hasSameAperture(const SpotGeometry& other) const
{
    return m_aperture->isSameAperture(*other.m_aperture);
}

} // namespace ov::measurement
