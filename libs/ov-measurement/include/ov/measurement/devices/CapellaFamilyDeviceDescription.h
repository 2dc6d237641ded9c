#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/StandardEnumerations.h>

namespace ov::measurement {

/// What the two generations of the maker's 45°/0° Capella instruments have
/// in common: one disc aperture whose diameter can be set (4 mm unless set
/// otherwise), and one "45°/0°" ring-lit geometry through it for each of the
/// measurement conditions M0 to M3, M0 being the preview.
///
/// Only a description that the archive reader is still filling may lack the
/// aperture. Not synchronised: setApertureDiameter, emplaceGeometry and the
/// setters must not run while other threads use the description.
class OV_MEASUREMENT_EXPORT CapellaFamilyDeviceDescription : public SingleAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    ~CapellaFamilyDeviceDescription() override;

    /// The current aperture; empty only before the archive reader set one.
    const std::shared_ptr<const geometry::Aperture>& getAperture() const { return m_aperture; }
    /// Gives the aperture read from an archive to a description made by the
    /// archive constructor; leaves the geometries as they were read.
    void setAperture(std::shared_ptr<const geometry::Aperture> aperture,
        const ov::serialization::UnarchivingKey& key);
    /// Replaces the aperture by an unnamed disc of the diameter (mm), and
    /// the geometries and the preview by the four standard ones through it;
    /// geometries added before are dropped.
    void setApertureDiameter(double diameterMM);

    /// The first geometry with the illumination; throws std::runtime_error
    /// "no geometry for illuminant <text>" when there is none.
    SpotGeometryPtr getGeometry(const StandardIllumination& illumination) const;
    SpotGeometryPtr getGeometry(StandardIlluminationBase::value_type illumination) const
    {
        return getGeometry(StandardIllumination(illumination));
    }
    using FixedGeometryDeviceDescription::getGeometry;

    /// The same class, manufacturer, model and serial number, and the same
    /// aperture (diameters within 0.001 mm). Without an aperture on one
    /// side only, never the same device.
    bool isSameDevice(const DeviceDescription& other) const override;

    /// Spot geometries only; throws std::runtime_error "invalid geometry
    /// type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// The current aperture itself, whatever the key; empty while there is
    /// none.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// 400 to 700 nm, 31 wavelengths.
    static ov::VectorXf getWavelengths();

protected:
    /// Manufacturer "Orvane", a 4 mm aperture.
    CapellaFamilyDeviceDescription(const std::wstring& model, const std::wstring& serialNumber);
    /// Empty fields and list, no aperture.
    explicit CapellaFamilyDeviceDescription(const ov::serialization::UnarchivingKey& key);

private:
    std::shared_ptr<const geometry::Aperture> m_aperture;
};

} // namespace ov::measurement
