/*
 * Supplies the non-template parts of the held-geometry search: recovering the owning pointer of a
 * geometry, testing its illumination, and the sphere lookup, which hands a member-function test to
 * the generic spot search.
 */
#include "devices/HeldGeometryLookup.h"

#include <ov/base/StringConversion.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/SphereGeometry.h>

#include <stdexcept>
#include <variant>

namespace ov::measurement {

std::shared_ptr<const Geometry> sharedGeometryOf(const Geometry& geometry)
{
    // Locking the geometry's own weak pointer joins the existing ownership; a new shared pointer
    // from the address would delete the object twice. An unowned geometry gives an empty result,
    // which allows an error that names it.
    std::shared_ptr<const Geometry> owned = geometry.weak_from_this().lock();
    if (!owned)
        throw std::runtime_error("trying to cast non-shared geometry "
            + ov::wstring_to_latin1_strict(geometry.getName()));
    return owned;
}

} // namespace ov::measurement

namespace ov::measurement::detail {

std::shared_ptr<const Geometry> requireSharedGeometry(const Geometry& geometry)
{
    return sharedGeometryOf(geometry);
}

bool hasStandardIllumination(const Geometry& geometry, const StandardIllumination& illumination)
{
    // The local variable must outlive the pointer that get_if takes into it.
    const Illumination own = geometry.getIllumination();
    const auto* standard = std::get_if<StandardIllumination>(&own);
    return standard && *standard == illumination;
}

std::shared_ptr<const SphereGeometry> findHeldSphereGeometry(
    const FixedGeometryDeviceDescription& device, double diameterMM,
    const StandardIllumination& illumination, bool (SphereGeometry::*test)() const)
{
    return findHeldSpotGeometry<SphereGeometry>(device, diameterMM, illumination,
        [test](const SphereGeometry& geometry) { return (geometry.*test)(); });
}

} // namespace ov::measurement::detail
