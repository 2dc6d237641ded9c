#pragma once

#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SpotGeometry.h>

namespace ov::measurement {

/// One spot lit from one direction and seen from one direction: the geometry
/// of multi-angle instruments ("45as15" ...), of direct transmission and of
/// bidirectional samples read from measurement files.
class OV_MEASUREMENT_EXPORT BidirectionalSpotGeometry final : public BidirectionalGeometry,
                                                              public SpotGeometry {
public:
    BidirectionalSpotGeometry(geometry::SingleDirectionPtr light, geometry::SingleDirectionPtr view,
        geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination);
    explicit BidirectionalSpotGeometry(const ov::serialization::UnarchivingKey& key);

    /// Keeps an empty name empty.
    static ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> fromCartesianCoordinates(
        const Direction& light, const Direction& view, geometry::AperturePtr aperture,
        const std::wstring& name, Illumination illumination);
    /// Angles in degrees; an empty name becomes the polar text (radians).
    static ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> fromPolarCoordinates(
        double viewTheta, double viewPhi, double lightTheta, double lightPhi,
        geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination);
    /// Angles in degrees; an empty name becomes the theta-aspecular text of
    /// the resulting directions (so (45, 15, 180) is named "45as15").
    static ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>> fromThetaAspecularCoordinates(
        double theta, double aspecular, double azimuth, geometry::AperturePtr aperture,
        const std::wstring& name, Illumination illumination);

    /// The name without regard to case, or a theta-aspecular or polar text
    /// within 0.1 degree of both directions.
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup() const override;
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    /// Another BidirectionalSpotGeometry (exactly this class) with the same
    /// illumination, directions (not exchanged) and aperture; names don't
    /// count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;
};

} // namespace ov::measurement
