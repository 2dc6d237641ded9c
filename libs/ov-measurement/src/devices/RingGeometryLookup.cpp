/*
 * Makes annular spot geometries that differ only in their illumination, and searches a device's
 * held geometries for one of them. A device fills its list from the first function and later
 * answers queries through the second, so an illumination left out at construction surfaces as an
 * exception at lookup.
 */
#include "devices/RingGeometryLookup.h"

#include "devices/HeldGeometryLookup.h"

#include <ov/base/StringConversion.h>
#include <ov/measurement/AnnularSpotGeometry.h>

#include <stdexcept>

namespace ov::measurement::detail {

FixedGeometryDeviceDescription::GeometryList makeRing45_0Geometries(
    const geometry::AperturePtr& aperture,
    std::initializer_list<StandardIlluminationBase::value_type> illuminations)
{
    FixedGeometryDeviceDescription::GeometryList geometries;
    for (const auto illumination : illuminations)
        geometries.emplace_back(AnnularSpotGeometry::fromAngles(
            45.0, 0.0, aperture, L"45°/0°", StandardIllumination(illumination)));
    return geometries;
}

ov::not_null<std::shared_ptr<const SpotGeometry>> getGeometryForIllumination(
    const FixedGeometryDeviceDescription& device, const StandardIllumination& illumination)
{
    auto found
        = findHeldGeometry<SpotGeometry>(device, [&illumination](const SpotGeometry& geometry) {
              return hasStandardIllumination(geometry, illumination);
          });
    // A null result means no held geometry matched; throwing here keeps null out of the not_null
    // return below.
    if (!found)
        throw std::runtime_error(
            "no geometry for illuminant " + ov::wstring_to_latin1_strict(illumination.wstring()));
    return ov::not_null<std::shared_ptr<const SpotGeometry>>(std::move(found));
}

} // namespace ov::measurement::detail
