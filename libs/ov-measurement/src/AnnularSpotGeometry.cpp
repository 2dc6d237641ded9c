/*
 * Combines the annular directions with a single measuring aperture. The emitter and pickup getters
 * forward to the annular base, while aperture, name and illumination go to the spot base. The
 * factories build ring and view from angles in degrees and end in the same constructor.
 */
#include <ov/measurement/AnnularSpotGeometry.h>

#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <typeinfo>

namespace ov::measurement {

AnnularSpotGeometry::AnnularSpotGeometry(IdealAnnularIlluminationPtr ring,
    geometry::SingleDirectionPtr view, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
    : AnnularGeometry(std::move(ring), std::move(view))
    , SpotGeometry(std::move(aperture), name, std::move(illumination))
{
}

AnnularSpotGeometry::AnnularSpotGeometry(const ov::serialization::UnarchivingKey& key)
    : AnnularGeometry(key)
    , SpotGeometry(key)
{
}

ov::not_null<std::shared_ptr<AnnularSpotGeometry>> AnnularSpotGeometry::fromAngles(
    double lightAngle, double viewAngle, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
{
    // Azimuth 0 is chosen for the view; the ring needs its inclination alone.
    auto view = ov::make_not_null_shared<geometry::SingleDirection>(viewAngle, 0.0);
    auto ring = ov::make_not_null_shared<geometry::IdealAnnularIllumination>(lightAngle);
    auto result = ov::make_not_null_shared<AnnularSpotGeometry>(
        std::move(ring), std::move(view), std::move(aperture), name, std::move(illumination));
    // An empty name becomes the angle text, which can be formed once ring and view are in place; a
    // given name is kept.
    if (result->getName().empty())
        result->setName(result->getAngleString());
    return result;
}

ov::not_null<std::shared_ptr<AnnularSpotGeometry>> AnnularSpotGeometry::get45_0(
    geometry::AperturePtr aperture, Illumination illumination)
{
    // The light falls in at 45 degrees and the view is along the normal. The fixed name "45_0" is
    // not empty, so the angle text does not replace it.
    return fromAngles(45.0, 0.0, std::move(aperture), L"45_0", std::move(illumination));
}

bool AnnularSpotGeometry::isKnownBy(const GeometryName& name) const
{
    // Either match is enough: the general one, or the annular angles within tolerance.
    return Geometry::isKnownBy(name) || AnnularGeometry::isKnownBy(name);
}

geometry::SampleSourcePtr AnnularSpotGeometry::getEmitter() const
{
    return AnnularGeometry::getEmitter();
}

geometry::SampleSourcePtr AnnularSpotGeometry::getPickup() const
{
    return AnnularGeometry::getPickup();
}

bool AnnularSpotGeometry::isSameGeometry(const Geometry& other) const
{
    // The exact type must agree before the cast. The name takes no part in the comparison, so two
    // geometries that differ in name alone count as the same.
    if (typeid(other) != typeid(AnnularSpotGeometry))
        return false;
    const auto& annular = static_cast<const AnnularSpotGeometry&>(other);
    return hasSameIllumination(other) && hasSameDirections(annular) && hasSameAperture(annular);
}

ov::not_null<std::shared_ptr<Geometry>> AnnularSpotGeometry::clone() const
{
    return ov::make_not_null_shared<AnnularSpotGeometry>(*this);
}

} // namespace ov::measurement
