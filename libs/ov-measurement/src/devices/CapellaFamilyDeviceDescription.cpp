/*
 * Holds what the Capella families share: one current aperture and a list of 45°/0° ring
 * geometries, one for each standard illumination M0 to M3, all seen through that aperture. Setting
 * an aperture diameter rebuilds the list and the preview together, and the aperture then takes
 * part in deciding whether two descriptions mean the same device. A description constructed for
 * unarchiving starts without these defaults.
 */
#include <ov/measurement/devices/CapellaFamilyDeviceDescription.h>

#include "devices/RingGeometryLookup.h"

#include <ov/color/Wavelengths.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <typeinfo>

namespace ov::measurement {

namespace {

constexpr double defaultApertureDiameterMM = 4.0;

} // namespace

CapellaFamilyDeviceDescription::CapellaFamilyDeviceDescription(
    const std::wstring& model, const std::wstring& serialNumber)
    : SingleAngleDeviceDescription(L"Orvane", model, serialNumber)
{
    setApertureDiameter(defaultApertureDiameterMM);
}

CapellaFamilyDeviceDescription::CapellaFamilyDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : SingleAngleDeviceDescription(key)
{
}

CapellaFamilyDeviceDescription::~CapellaFamilyDeviceDescription() = default;

// Replaces the aperture alone; the geometries and the preview stay as they are, unlike in
// setApertureDiameter.
void CapellaFamilyDeviceDescription::setAperture(
    std::shared_ptr<const geometry::Aperture> aperture, const ov::serialization::UnarchivingKey&)
{
    m_aperture = std::move(aperture);
}

void CapellaFamilyDeviceDescription::setApertureDiameter(double diameterMM)
{
    // The one disc object goes both to the member and to the four geometries, so they agree on the
    // aperture. The default of 4.0 mm gives a radius of 2.0.
    const auto aperture
        = ov::make_not_null_shared<geometry::DiscAperture>(diameterMM * 0.5, std::wstring());
    m_aperture = aperture.get();
    setGeometries(detail::makeRing45_0Geometries(aperture,
        { StandardIllumination::M0_Incandescent, StandardIllumination::M1_Daylight,
            StandardIllumination::M2_UVExcluded, StandardIllumination::M3_Polarized }));
    // Must follow setGeometries: the lookup searches the device's current list, and earlier it
    // would meet the previous one.
    setPreviewGeometry(getGeometry(StandardIllumination::M0_Incandescent).get());
}

CapellaFamilyDeviceDescription::SpotGeometryPtr CapellaFamilyDeviceDescription::getGeometry(
    const StandardIllumination& illumination) const
{
    return detail::getGeometryForIllumination(*this, illumination);
}

bool CapellaFamilyDeviceDescription::isSameDevice(const DeviceDescription& other) const
{
    // Comparing the exact dynamic types keeps a Capella and a Capella 2 apart even with equal
    // texts, and it makes the static_cast below valid.
    if (typeid(other) != typeid(*this) || !DeviceDescription::isSameDevice(other))
        return false;
    const auto& otherAperture
        = static_cast<const CapellaFamilyDeviceDescription&>(other).m_aperture;
    // A description read from an archive may hold no aperture: it can only
    // be the same device as another without one.
    if (!m_aperture || !otherAperture)
        return !m_aperture && !otherAperture;
    return m_aperture->isSameAperture(*otherAperture);
}

GeometryPtr CapellaFamilyDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // The narrowed pointer selects the spot overload below, so this call does not recurse.
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

CapellaFamilyDeviceDescription::SpotGeometryPtr CapellaFamilyDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> CapellaFamilyDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    // The key plays no part, as the device has one aperture at a time. The result can be empty
    // when none has been set.
    return m_aperture;
}

ov::VectorXf CapellaFamilyDeviceDescription::getWavelengths()
{
    // Both ends count, so 31 values make 30 steps of 10 nm.
    return ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(31));
}

} // namespace ov::measurement
