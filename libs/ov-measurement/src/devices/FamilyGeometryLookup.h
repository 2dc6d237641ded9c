#pragma once

// Finding a device's geometries by name and kind, and telling kinds apart,
// as the single-angle, multi-angle and imaging families do.

#include "devices/HeldGeometryLookup.h"

#include <ov/measurement/FixedGeometryDeviceDescription.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace ov::measurement::detail {

/// Among the geometries the device knows by the name (its virtual by-name
/// getGeometries), in list order, the first of kind T that `accept` also
/// accepts. Every geometry walked must be owned by a shared pointer
/// ("trying to cast non-shared geometry ...").
template <typename T, typename Accept>
std::shared_ptr<const T> findNamedGeometry(
    const FixedGeometryDeviceDescription& device, const std::wstring& name, Accept&& accept)
{
    for (const GeometryPtr& known : device.getGeometries(name)) {
        auto typed = std::dynamic_pointer_cast<const T>(requireSharedGeometry(*known));
        if (typed && accept(*typed))
            return typed;
    }
    return nullptr;
}

template <typename T>
std::shared_ptr<const T> findNamedGeometry(
    const FixedGeometryDeviceDescription& device, const std::wstring& name)
{
    return findNamedGeometry<T>(device, name, [](const T&) { return true; });
}

/// The geometry as a T, or std::runtime_error "invalid geometry type" for
/// a geometry of another kind.
template <typename T>
ov::not_null<std::shared_ptr<const T>> requireGeometryKind(const GeometryPtr& geometry)
{
    auto typed = std::dynamic_pointer_cast<const T>(geometry.get());
    if (!typed)
        throw std::runtime_error("invalid geometry type");
    return ov::not_null<std::shared_ptr<const T>>(std::move(typed));
}

} // namespace ov::measurement::detail
