#pragma once

#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SpotGeometry.h>

namespace ov::measurement {

/// A specular gloss geometry: the view is always the mirror image of the
/// light about the normal, so one angle describes it. Follows the standard
/// "ASTM_D523_Gloss".
class OV_MEASUREMENT_EXPORT GlossGeometry final : public BidirectionalGeometry,
                                                  public SpotGeometry {
public:
    /// The view is (-l.x, -l.y, l.z) for the light l.
    GlossGeometry(geometry::SingleDirectionPtr light, geometry::AperturePtr aperture,
        const std::wstring& name, Illumination illumination);
    explicit GlossGeometry(const ov::serialization::UnarchivingKey& key);

    /// The light in the x-z plane on the +x side, `angle` degrees from the
    /// normal. An empty name becomes "%g°" of the gloss angle (as for the
    /// other factories).
    static ov::not_null<std::shared_ptr<GlossGeometry>> fromGlossAngle(double angle,
        geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination);
    /// The light at polar angles theta, phi (degrees).
    static ov::not_null<std::shared_ptr<GlossGeometry>> fromPolarCoordinates(double theta,
        double phi, geometry::AperturePtr aperture, const std::wstring& name,
        Illumination illumination);
    static ov::not_null<std::shared_ptr<GlossGeometry>> fromCartesianCoordinates(
        const Direction& light, geometry::AperturePtr aperture, const std::wstring& name,
        Illumination illumination);

    /// The light's polar angle in degrees.
    double getGlossAngle() const;
    /// "%g°" of the gloss angle.
    std::wstring getGlossAngleString() const;
    /// |l.z - cos(angle)| <= 1 - cos 0.1 degree: the tolerance applies to
    /// the cosines, not to the angles.
    bool hasGlossAngle(double angle) const;
    /// The direction lies within 0.1 degree of the view or of its opposite.
    bool hasSpecularPickup(const Direction& direction) const;

    /// As BidirectionalSpotGeometry, and further any text that begins with a
    /// number naming the gloss angle ("60", "60°").
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup() const override;
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    /// "ASTM_D523_Gloss".
    StandardGeometry getStandard() const override;
    /// Another GlossGeometry (exactly this class) with the same illumination,
    /// directions and aperture; names don't count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;
};

} // namespace ov::measurement
