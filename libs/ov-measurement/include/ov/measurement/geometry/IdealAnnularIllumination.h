#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/SampleSource.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement::geometry {

/// A ring of directions at one inclination from the normal (ring light).
class OV_MEASUREMENT_EXPORT IdealAnnularIllumination final : public SampleSource {
public:
    explicit IdealAnnularIllumination(double inclinationDegrees);
    explicit IdealAnnularIllumination(const ov::serialization::UnarchivingKey&);

    /// The inclination in degrees, reduced modulo 360.
    double getInclination() const;

    using SampleSource::getDirectionSamples;
    /// `count` directions at random azimuths, each of weight 1 / count.
    std::vector<DirectionSample> getDirectionSamples(
        std::size_t count, RandomEngine& engine) const override;

    /// cos(inclination) / pi.
    double getIdealLambertianRadiantFlux() const override;

private:
    friend struct ov::measurement::archive::Record<IdealAnnularIllumination>;
    double m_inclinationRadians = 0.0;
};

} // namespace ov::measurement::geometry
