#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/StandardEnumerations.h>

namespace ov::measurement {

/// A Mizar d/8 sphere instrument. It measures through five apertures,
/// 3.5 mm "XSAV", 6 mm "SAV", 10 mm "MAV", 17 mm "LAV" and 25 mm "XLAV":
/// reflectance with the specular component excluded and included and 60°
/// gloss with each of them, total and direct transmission with the four
/// larger ones, all under "M0_Incandescent" and "M2_UVExcluded" (46
/// geometries). XSAV/M0 "d/8/spex" is the preview.
///
/// The get-or-create operations answer with a held geometry when one
/// matches, and otherwise with a new one that the description does not keep.
class OV_MEASUREMENT_EXPORT MizarxDeviceDescription : public SphereDeviceDescription {
public:
    using GlossGeometryPtr = ov::not_null<std::shared_ptr<const GlossGeometry>>;
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    MizarxDeviceDescription(const std::wstring& model, const std::wstring& serialNumber);
    /// Empty fields and list, sphere radius 75 mm, opening radius 20 mm, no
    /// preview; for the archive reader.
    explicit MizarxDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~MizarxDeviceDescription() override;

    /// 40 wavelengths from 360 to 750 nm.
    static VectorXf getWavelengths();

    /// @name Geometries of an aperture diameter (mm) and an illumination
    /// The sphere geometries throw std::invalid_argument "%f mm is not among
    /// the supported apertures" when no held geometry matches and the
    /// diameter is not one the instrument measures that way with (within
    /// 5e-5 mm); direct transmission and gloss accept any diameter.
    /// @{
    SpotGeometryPtr getOrCreateSpexGeometry(
        double diameterMM, const StandardIllumination& illumination) const;
    SpotGeometryPtr getOrCreateSpinGeometry(
        double diameterMM, const StandardIllumination& illumination) const;
    SpotGeometryPtr getOrCreateTotalTransmissionGeometry(
        double diameterMM, const StandardIllumination& illumination) const;
    /// A BidirectionalSpotGeometry.
    SpotGeometryPtr getOrCreateDirectTransmissionGeometry(
        double diameterMM, const StandardIllumination& illumination) const;
    GlossGeometryPtr getOrCreateGlossGeometry(
        double diameterMM, const StandardIllumination& illumination) const;
    /// @}

    /// Sphere, gloss and direct transmission geometries; throws
    /// std::runtime_error "invalid geometry type" for any other, leaving the
    /// list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    using SphereDeviceDescription::emplaceGeometry;
    GlossGeometryPtr emplaceGeometry(GlossGeometryPtr geometry);

    /// The aperture of a label ("mav" gives a 10 mm disc named "mav"), or
    /// empty for a text that is no label.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;
};

} // namespace ov::measurement
