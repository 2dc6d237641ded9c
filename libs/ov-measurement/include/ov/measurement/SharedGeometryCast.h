#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>

#include <memory>

namespace ov::measurement {

/// The geometry through a shared pointer obtained from itself, so that a
/// geometry known only by reference can be kept. Throws std::runtime_error
/// "trying to cast non-shared geometry " + its name (Latin-1) when no shared
/// pointer owns it.
OV_MEASUREMENT_EXPORT std::shared_ptr<const Geometry> sharedGeometryOf(const Geometry& geometry);

/// `sharedGeometryOf` cast to T, sharing ownership; empty when the geometry
/// is not a T. Throws as `sharedGeometryOf`.
template <typename T> std::shared_ptr<const T> sharedGeometryCast(const Geometry& geometry)
{
    return std::dynamic_pointer_cast<const T>(sharedGeometryOf(geometry));
}

} // namespace ov::measurement
