#pragma once

// The 45°/0° single-angle instruments (Capella, Capella2, Vega): one ring-lit
// geometry per standard illumination, all through one aperture, and the
// lookup of the geometry of an illumination.

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/StandardEnumerations.h>

#include <initializer_list>

namespace ov::measurement::detail {

/// One "45°/0°" annular spot geometry per illumination, in the given order,
/// all sharing the aperture.
FixedGeometryDeviceDescription::GeometryList makeRing45_0Geometries(
    const geometry::AperturePtr& aperture,
    std::initializer_list<StandardIlluminationBase::value_type> illuminations);

/// The first spot geometry of the device's list with the standard
/// illumination. Throws std::runtime_error "no geometry for illuminant " +
/// the illumination's text when there is none, and "trying to cast
/// non-shared geometry ..." for a geometry no shared pointer owns.
ov::not_null<std::shared_ptr<const SpotGeometry>> getGeometryForIllumination(
    const FixedGeometryDeviceDescription& device, const StandardIllumination& illumination);

} // namespace ov::measurement::detail
