#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>

namespace ov::measurement {

/// An instrument with several light and view angle pairs; the base of the
/// multi-angle families.
class OV_MEASUREMENT_EXPORT MultiAngleDeviceDescription : public FixedGeometryDeviceDescription {
public:
    using FixedGeometryDeviceDescription::FixedGeometryDeviceDescription;
    ~MultiAngleDeviceDescription() override;

    /// A 4 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;
};

} // namespace ov::measurement
