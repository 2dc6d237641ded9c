#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/StandardEnumerations.h>

namespace ov::measurement {

/// The maker's Vega instrument: 45°/0° through one fixed 3 mm aperture,
/// with one "45°/0°" ring-lit geometry for each of the measurement
/// conditions M0, M1 and M2 (M0 is the preview), calibrated to "OVGA".
///
/// Not synchronised: emplaceGeometry and the setters must not run while
/// other threads use the description.
class OV_MEASUREMENT_EXPORT VegaDeviceDescription final : public SingleAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    /// Manufacturer "Orvane".
    VegaDeviceDescription(const std::wstring& model, const std::wstring& serialNumber);
    /// Model "Vega".
    explicit VegaDeviceDescription(const std::wstring& serialNumber);
    /// Empty fields and list; for the archive reader.
    explicit VegaDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~VegaDeviceDescription() override;

    /// The first geometry with the illumination; throws std::runtime_error
    /// "no geometry for illuminant <text>" when there is none.
    SpotGeometryPtr getGeometry(const StandardIllumination& illumination) const;
    SpotGeometryPtr getGeometry(StandardIlluminationBase::value_type illumination) const
    {
        return getGeometry(StandardIllumination(illumination));
    }
    using FixedGeometryDeviceDescription::getGeometry;

    /// Spot geometries only; throws std::runtime_error "invalid geometry
    /// type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// A new unnamed 3 mm disc, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// 380 to 730 nm, 36 wavelengths.
    static ov::VectorXf getWavelengths();
};

} // namespace ov::measurement
