#pragma once

// Finding a device's geometries by name and kind, as the single-angle,
// multi-angle and imaging families do.

#include "devices/HeldGeometryLookup.h"

#include <ov/measurement/FixedGeometryDeviceDescription.h>

#include <memory>
#include <string>
#include <utility>

namespace ov::measurement::detail {

/// Among the geometries the device knows by the name (its virtual by-name
/// getGeometries), in list order, the first of kind T that `accept` also
/// accepts. Every geometry walked must be owned by a shared pointer
/// ("trying to cast non-shared geometry ...").
template <typename T, typename Accept>
std::shared_ptr<const T> findNamedGeometry(
    const FixedGeometryDeviceDescription& device, const std::wstring& name, Accept&& accept)
{
    return findGeometryOfKind<T>(device.getGeometries(name), std::forward<Accept>(accept));
}

template <typename T>
std::shared_ptr<const T> findNamedGeometry(
    const FixedGeometryDeviceDescription& device, const std::wstring& name)
{
    return findNamedGeometry<T>(device, name, [](const T&) { return true; });
}

} // namespace ov::measurement::detail
