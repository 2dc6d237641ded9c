#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

namespace ov::measurement {

/// The geometry of an integrating-sphere instrument: the sample is lit
/// diffusely from a whole hemisphere and seen from one direction. Covers
/// diffuse reflectance with the specular component included ("/spin") or
/// excluded by a cone about the mirrored view direction ("/spex"), and total
/// transmission (light from the other side, no cone).
class OV_MEASUREMENT_EXPORT SphereGeometry final : public SpotGeometry {
public:
    using Direction = geometry::Direction;

    SphereGeometry(geometry::IdealDiffuseIlluminationPtr emitter,
        geometry::SingleDirectionPtr pickup, geometry::AperturePtr aperture,
        const std::wstring& name, const Illumination& illumination);
    /// Placeholder emitter (no cone) and pickup (zero vector) for the archive
    /// reader to replace.
    explicit SphereGeometry(const ov::serialization::UnarchivingKey& key);

    /// Named baseName + "/spex" with a cone of that apex angle (degrees)
    /// about the mirrored view direction when the angle is above 0, else
    /// baseName + "/spin" without a cone. Throws std::invalid_argument for a
    /// cone that leaves no direction to light from.
    static ov::not_null<std::shared_ptr<SphereGeometry>> createForReflectance(
        const Direction& viewDirection, geometry::AperturePtr aperture,
        const std::wstring& baseName, double specularExcludedConeApexAngle,
        const Illumination& illumination);
    /// The view `viewAngle` degrees from the normal in the x-z plane; the base
    /// name is "d/" and the angle ("d/8", "d/22.5").
    static ov::not_null<std::shared_ptr<SphereGeometry>> createForReflectance(double viewAngle,
        geometry::AperturePtr aperture, double specularExcludedConeApexAngle,
        const Illumination& illumination);
    /// Light from the lower hemisphere; the name is kept as given.
    static ov::not_null<std::shared_ptr<SphereGeometry>> createForTransmission(
        const Direction& viewDirection, geometry::AperturePtr aperture, const std::wstring& name,
        const Illumination& illumination);
    /// Named "transl/" and the angle ("transl/0").
    static ov::not_null<std::shared_ptr<SphereGeometry>> createForTransmission(
        double viewAngle, geometry::AperturePtr aperture, const Illumination& illumination);

    /// Apex angle of the excluded cone in degrees; 0 without one.
    double getSpecularExcludedConeApexAngle() const;
    Direction getViewDirection() const;
    bool isForTransmission() const;
    bool isSpecularExcluded() const;
    bool isSpecularIncluded() const;

    /// The name, or the name without "/spex", "/spin", "/sce" or "/sci"
    /// ("d/8" names "d/8/spex"); all without regard to case.
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup() const override;
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    /// Another sphere geometry with the same illumination, aperture, view
    /// direction (within 1e-6 of a dot product of 1), side and specular
    /// handling; names and cone angles don't count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;

private:
    friend struct ov::measurement::archive::Record<SphereGeometry>;
    geometry::SingleDirectionPtr m_pickup;
    geometry::IdealDiffuseIlluminationPtr m_emitter;
};

} // namespace ov::measurement
