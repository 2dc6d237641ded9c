#pragma once

// Finding one of a device description's own geometries by kind and
// properties, as the instrument families' get-or-create operations do. Each
// geometry walked is handed out through a shared pointer obtained from the
// geometry itself, so a geometry that no shared pointer owns is an error.

#include "devices/ApertureTable.h"

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/StandardEnumerations.h>

#include <memory>
#include <utility>

namespace ov::measurement::detail {

/// The geometry through a shared pointer obtained from itself. Throws
/// std::runtime_error "trying to cast non-shared geometry " + its name when
/// no shared pointer owns it.
std::shared_ptr<const Geometry> requireSharedGeometry(const Geometry& geometry);

/// The geometry's illumination is this standard illumination; a spectral
/// illumination never is.
bool hasStandardIllumination(const Geometry& geometry, const StandardIllumination& illumination);

/// The first geometry of the list, in list order, that is a T and that
/// `accept` (called with a const T&) accepts; empty when none is.
template <typename T, typename Accept>
std::shared_ptr<const T> findGeometryOfKind(
    const FixedGeometryDeviceDescription::GeometryList& geometries, Accept&& accept)
{
    for (const GeometryPtr& listed : geometries) {
        auto typed = std::dynamic_pointer_cast<const T>(requireSharedGeometry(*listed));
        if (typed && accept(*typed))
            return typed;
    }
    return nullptr;
}

/// findGeometryOfKind over the device's whole list.
template <typename T, typename Accept>
std::shared_ptr<const T> findHeldGeometry(
    const FixedGeometryDeviceDescription& device, Accept&& accept)
{
    return findGeometryOfKind<T>(device.getGeometries(), std::forward<Accept>(accept));
}

/// The first spot geometry of kind T with the aperture diameter (within
/// 5e-5 mm) and the standard illumination that `accept` also accepts.
template <typename T, typename Accept>
std::shared_ptr<const T> findHeldSpotGeometry(const FixedGeometryDeviceDescription& device,
    double diameterMM, const StandardIllumination& illumination, Accept&& accept)
{
    return findHeldGeometry<T>(device, [&](const T& geometry) {
        return isSameApertureDiameter(geometry.getApertureDiameter(), diameterMM)
            && hasStandardIllumination(geometry, illumination) && accept(geometry);
    });
}

template <typename T>
std::shared_ptr<const T> findHeldSpotGeometry(const FixedGeometryDeviceDescription& device,
    double diameterMM, const StandardIllumination& illumination)
{
    return findHeldSpotGeometry<T>(device, diameterMM, illumination, [](const T&) { return true; });
}

/// The sphere instruments' lookup: the first held SphereGeometry of the
/// aperture diameter (within 5e-5 mm) and standard illumination for which
/// `test` (isSpecularExcluded, isSpecularIncluded, isForTransmission) holds.
std::shared_ptr<const SphereGeometry> findHeldSphereGeometry(
    const FixedGeometryDeviceDescription& device, double diameterMM,
    const StandardIllumination& illumination, bool (SphereGeometry::*test)() const);

} // namespace ov::measurement::detail
