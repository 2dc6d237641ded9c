/*
 * Provides a device description without geometries for use with unarchiving: whatever text is
 * passed, the list is empty and the single lookup gives null.
 */
#include <ov/measurement/UninitializedDeviceDescription.h>

namespace ov::measurement::serialization_detail {

UninitializedDeviceDescription::UninitializedDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : DeviceDescription(key)
{
}

std::vector<GeometryPtr> UninitializedDeviceDescription::getGeometries(const std::wstring&) const
{
    return {};
}

std::shared_ptr<const Geometry> UninitializedDeviceDescription::getGeometry(
    const std::wstring&) const
{
    return nullptr;
}

} // namespace ov::measurement::serialization_detail
