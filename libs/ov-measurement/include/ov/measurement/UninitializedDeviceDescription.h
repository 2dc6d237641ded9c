#pragma once

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Export.h>

namespace ov::measurement::serialization_detail {

/// The placeholder instrument of a blank measurement until the archive
/// reader gives it the real one: empty texts, no geometries.
class OV_MEASUREMENT_EXPORT UninitializedDeviceDescription final : public DeviceDescription {
public:
    explicit UninitializedDeviceDescription(const ov::serialization::UnarchivingKey& key);

    /// Always empty.
    std::vector<GeometryPtr> getGeometries(const std::wstring& name) const override;
    /// Always empty.
    std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const override;
};

} // namespace ov::measurement::serialization_detail
