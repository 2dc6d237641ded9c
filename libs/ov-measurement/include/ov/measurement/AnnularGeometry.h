#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <optional>
#include <string>
#include <utility>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement {

/// The part of the ring-light geometries: the sample is lit from a ring of
/// directions at one inclination (the light angle) and viewed from one
/// direction, like the 45°/0° geometry of colour instruments. Named by the
/// angle text "%g°/%g°" (light angle, then view angle).
///
/// The first base of AnnularSpotGeometry and AnnularImageGeometry, which
/// reach Geometry through their second base. Immutable and shared.
class OV_MEASUREMENT_EXPORT AnnularGeometry {
public:
    using IdealAnnularIlluminationPtr
        = ov::not_null<std::shared_ptr<const geometry::IdealAnnularIllumination>>;

    AnnularGeometry(IdealAnnularIlluminationPtr ring, geometry::SingleDirectionPtr view);
    /// Blank illumination and view for the archive reader to replace.
    explicit AnnularGeometry(const ov::serialization::UnarchivingKey& key);
    virtual ~AnnularGeometry();

    virtual geometry::SampleSourcePtr getEmitter() const;
    virtual geometry::SampleSourcePtr getPickup() const;

    /// The ring's inclination in degrees.
    double getLightAngle() const;
    /// The view's polar angle in degrees.
    double getViewAngle() const;
    geometry::Direction getViewDirection() const;
    /// "%g°/%g°" of light and view angle: "45°/0°".
    std::wstring getAngleString() const;
    /// (light angle, view angle) from a text of exactly two "/"-separated
    /// numbers, each read up to its first non-number character ("45°/0°",
    /// "45/0"); nothing otherwise.
    static std::optional<std::pair<double, double>> convertStringToAngles(const std::wstring& text);

    /// Views within 1e-6 of a dot product of 1 and light angles within 0.1°.
    bool hasSameDirections(const AnnularGeometry& other) const;
    /// An angle text whose two angles lie within 0.1° of this geometry's.
    bool isKnownBy(const std::wstring& text) const;
    bool isKnownBy(const GeometryName& name) const;
    /// The view lies along the normal (within 5e-5°).
    bool isRotationalSymmetric() const;

protected:
    AnnularGeometry(const AnnularGeometry&) = default;
    AnnularGeometry& operator=(const AnnularGeometry&) = default;

    const IdealAnnularIlluminationPtr& ring() const { return m_ring; }
    const geometry::SingleDirectionPtr& view() const { return m_view; }

private:
    friend struct ov::measurement::archive::Record<AnnularGeometry>;
    IdealAnnularIlluminationPtr m_ring;
    geometry::SingleDirectionPtr m_view;
};

} // namespace ov::measurement
