/*
 * Describes an instrument with three ring-lit 45°/0° geometries, for M0, M1 and M2, behind a
 * single 3 mm aperture. The public constructors fill the geometry list and then pick the preview
 * geometry out of it by illumination. Construction from an unarchiving key skips this setup and
 * only passes the key to the base class.
 */
#include <ov/measurement/devices/VegaDeviceDescription.h>

#include "devices/RingGeometryLookup.h"

#include <ov/color/Wavelengths.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

namespace ov::measurement {

namespace {

constexpr double vegaApertureRadiusMM = 1.5;

geometry::AperturePtr makeVegaAperture()
{
    // The empty name makes DiscAperture format one from the diameter: 2.0 * 1.5 gives "3.0 mm".
    return ov::make_not_null_shared<geometry::DiscAperture>(vegaApertureRadiusMM, std::wstring());
}

} // namespace

VegaDeviceDescription::VegaDeviceDescription(
    const std::wstring& model, const std::wstring& serialNumber)
    : SingleAngleDeviceDescription(L"Orvane", model, serialNumber)
{
    setGeometries(detail::makeRing45_0Geometries(makeVegaAperture(),
        { StandardIllumination::M0_Incandescent, StandardIllumination::M1_Daylight,
            StandardIllumination::M2_UVExcluded }));
    // Must follow setGeometries: the lookup throws while the list holds no M0 geometry.
    setPreviewGeometry(getGeometry(StandardIllumination::M0_Incandescent).get());
    setCalibrationStandard(L"OVGA");
}

VegaDeviceDescription::VegaDeviceDescription(const std::wstring& serialNumber)
    : VegaDeviceDescription(L"Vega", serialNumber)
{
}

VegaDeviceDescription::VegaDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : SingleAngleDeviceDescription(key)
{
}

VegaDeviceDescription::~VegaDeviceDescription() = default;

VegaDeviceDescription::SpotGeometryPtr VegaDeviceDescription::getGeometry(
    const StandardIllumination& illumination) const
{
    return detail::getGeometryForIllumination(*this, illumination);
}

GeometryPtr VegaDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // The checked type selects the SpotGeometryPtr overload below instead of calling this one
    // again.
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

VegaDeviceDescription::SpotGeometryPtr VegaDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> VegaDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return makeVegaAperture().get();
}

ov::VectorXf VegaDeviceDescription::getWavelengths()
{
    // With both ends counted, 36 values make 35 steps of 10 nm: 350 / 35.
    return ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthCount(36));
}

} // namespace ov::measurement
