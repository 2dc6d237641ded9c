#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/archive/RecordFwd.h>

namespace ov::measurement {

/// A geometry with exactly one spot: one pixel, one aperture. Concrete spot
/// geometries supply the emitter, the pickup and clone.
class OV_MEASUREMENT_EXPORT SpotGeometry : public Geometry {
public:
    /// 1.
    std::uint64_t getRows() const override;
    std::uint64_t getColumns() const override;
    /// True.
    bool hasSpatiallyConstantEmitter() const override;
    bool hasSpatiallyConstantPickup() const override;
    /// The per-pixel forms answer for the one spot, whatever row and column.
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const override;
    geometry::AperturePtr getAperture(std::uint64_t row, std::uint64_t column) const override;
    geometry::AperturePtr getAperture() const override;
    using Geometry::getEmitter;
    using Geometry::getPickup;

    double getApertureDiameter() const;
    bool hasSameAperture(const SpotGeometry& other) const;

protected:
    SpotGeometry(
        geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination);
    /// The archive form of Geometry with a placeholder aperture that the
    /// reader replaces.
    explicit SpotGeometry(const ov::serialization::UnarchivingKey& key);
    SpotGeometry(const SpotGeometry&) = default;
    SpotGeometry& operator=(const SpotGeometry&) = default;

private:
    friend struct ov::measurement::archive::Record<SpotGeometry>;
    geometry::AperturePtr m_aperture;
};

} // namespace ov::measurement
