#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement::geometry {

/// One direction: collimated light, or a detector looking along one line.
class OV_MEASUREMENT_EXPORT SingleDirection final : public SampleSource {
public:
    explicit SingleDirection(const Direction& direction);
    /// (sin theta cos phi, sin theta sin phi, cos theta); angles in degrees.
    SingleDirection(double thetaDegrees, double phiDegrees);
    /// The zero direction, for the archive reader to fill.
    explicit SingleDirection(const ov::serialization::UnarchivingKey&);

    const Direction& getDirection() const { return m_direction; }

    using SampleSource::getDirectionSamples;
    /// Always exactly one sample of weight 1, whatever the count (0 too).
    std::vector<DirectionSample> getDirectionSamples(
        std::size_t count, RandomEngine& engine) const override;
    DirectionSample getDirectionSample() const override;
    using SampleSource::getDirectionSample;

    /// The direction's z component over pi.
    double getIdealLambertianRadiantFlux() const override;

private:
    friend struct ov::measurement::archive::Record<SingleDirection>;
    Direction m_direction;
};

} // namespace ov::measurement::geometry
