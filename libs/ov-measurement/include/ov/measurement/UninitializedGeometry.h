#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/Geometry.h>

namespace ov::measurement::serialization_detail {

/// The placeholder geometry of a blank sample until the archive reader gives
/// it the real one: no name, no pixels, and no emitter, pickup or aperture
/// to hand out (std::out_of_range "no emitter" for all three). It must not be
/// cloned (std::runtime_error "must not be cloned").
class OV_MEASUREMENT_EXPORT UninitializedGeometry final : public Geometry {
public:
    explicit UninitializedGeometry(const ov::serialization::UnarchivingKey& key);

    std::uint64_t getRows() const override { return 0; }
    std::uint64_t getColumns() const override { return 0; }
    bool hasSpatiallyConstantEmitter() const override { return true; }
    bool hasSpatiallyConstantPickup() const override { return true; }
    geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getEmitter() const override;
    geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const override;
    geometry::SampleSourcePtr getPickup() const override;
    geometry::AperturePtr getAperture(std::uint64_t row, std::uint64_t column) const override;
    geometry::AperturePtr getAperture() const override;
    ov::not_null<std::shared_ptr<Geometry>> clone() const override;
};

} // namespace ov::measurement::serialization_detail
