#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>

namespace ov::measurement {

/// An instrument with one illumination angle (45°/0° and the like); the
/// base of the single-angle families.
class OV_MEASUREMENT_EXPORT SingleAngleDeviceDescription : public FixedGeometryDeviceDescription {
public:
    using FixedGeometryDeviceDescription::FixedGeometryDeviceDescription;
    ~SingleAngleDeviceDescription() override;

    /// A 4 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;
};

} // namespace ov::measurement
