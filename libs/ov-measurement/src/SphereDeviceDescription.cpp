/*
 * Creates the geometries of a sphere instrument and controls which ones its description accepts.
 * The reflectance and transmission variants differ in the fixed angles and numbers they pass on,
 * while aperture and illumination come from the caller. Sphere geometries are accepted as they
 * are, bidirectional ones only after a check.
 */
#include <ov/measurement/SphereDeviceDescription.h>

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

namespace ov::measurement {

SphereDeviceDescription::~SphereDeviceDescription() = default;

std::shared_ptr<const geometry::Aperture> SphereDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    // The name argument is ignored, so every geometry name gets the same unnamed disc.
    return std::make_shared<geometry::DiscAperture>(7.5, L"");
}

SphereDeviceDescription::SphereGeometryPtr SphereDeviceDescription::createD8Spex(
    const geometry::AperturePtr& aperture, Illumination illumination)
{
    // Differs from createD8Spin only in the third argument, 10.0 here and 0.0 there.
    return SphereGeometry::createForReflectance(8.0, aperture, 10.0, illumination);
}

SphereDeviceDescription::SphereGeometryPtr SphereDeviceDescription::createD8Spin(
    const geometry::AperturePtr& aperture, Illumination illumination)
{
    return SphereGeometry::createForReflectance(8.0, aperture, 0.0, illumination);
}

SphereDeviceDescription::SphereGeometryPtr SphereDeviceDescription::createT0(
    const geometry::AperturePtr& aperture, Illumination illumination)
{
    return SphereGeometry::createForTransmission(0.0, aperture, illumination);
}

ov::not_null<std::shared_ptr<const SpotGeometry>>
SphereDeviceDescription::createDirectTransmissionGeometry(
    const geometry::AperturePtr& aperture, Illumination illumination)
{
    // The two directions are opposite along the z axis, one on each side of the sample, so the
    // path runs straight through it.
    return BidirectionalSpotGeometry::fromCartesianCoordinates(
        { 0.0, 0.0, -1.0 }, { 0.0, 0.0, 1.0 }, aperture, L"direct/0", std::move(illumination));
}

SphereDeviceDescription::BidirectionalSpotGeometryPtr SphereDeviceDescription::emplaceGeometry(
    BidirectionalSpotGeometryPtr geometry)
{
    // Both conditions must hold. They are tested before the pointer is moved on, since it can no
    // longer be relied on afterwards.
    if (!geometry->isParallel() || !geometry->isForTransmission())
        throwInvalidGeometryType();
    return emplaceGeometryAs<BidirectionalSpotGeometry>(std::move(geometry));
}

SphereDeviceDescription::SphereGeometryPtr SphereDeviceDescription::emplaceGeometry(
    SphereGeometryPtr geometry)
{
    return emplaceGeometryAs<SphereGeometry>(std::move(geometry));
}

} // namespace ov::measurement
