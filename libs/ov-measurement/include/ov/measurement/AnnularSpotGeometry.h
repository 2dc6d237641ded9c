#pragma once

#include <ov/measurement/AnnularGeometry.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SpotGeometry.h>

namespace ov::measurement {

/// One spot under ring light, through any aperture: the 45°/0° geometry of
/// single-angle instruments and its variants.
class OV_MEASUREMENT_EXPORT AnnularSpotGeometry final : public AnnularGeometry,
                                                        public SpotGeometry {
public:
    AnnularSpotGeometry(IdealAnnularIlluminationPtr ring, geometry::SingleDirectionPtr view,
        geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination);
    explicit AnnularSpotGeometry(const ov::serialization::UnarchivingKey& key);

    /// Light ring at `lightAngle`, view `viewAngle` from the normal towards
    /// +x (degrees); an empty name becomes the angle text.
    static ov::not_null<std::shared_ptr<AnnularSpotGeometry>> fromAngles(double lightAngle,
        double viewAngle, geometry::AperturePtr aperture, const std::wstring& name,
        Illumination illumination);
    /// The 45°/0° geometry named "45_0".
    static ov::not_null<std::shared_ptr<AnnularSpotGeometry>> get45_0(
        geometry::AperturePtr aperture, Illumination illumination);

    /// The name without regard to case, or an angle text of its angles.
    using Geometry::isKnownBy;
    bool isKnownBy(const GeometryName& name) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup() const override;
    using SpotGeometry::getEmitter;
    using SpotGeometry::getPickup;
    /// Another AnnularSpotGeometry (exactly this class) with the same
    /// illumination, directions and aperture; names don't count.
    bool isSameGeometry(const Geometry& other) const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;
};

} // namespace ov::measurement
