/*
 * Models light from a full ring of directions at one fixed inclination to the z axis. Sampling
 * draws only the azimuth, so the samples share one z component and equal weights.
 */
#include <ov/measurement/geometry/IdealAnnularIllumination.h>

#include "Angles.h"

namespace ov::measurement::geometry {

IdealAnnularIllumination::IdealAnnularIllumination(double inclinationDegrees)
    : m_inclinationRadians(degreesToRadians(inclinationDegrees))
{
}

IdealAnnularIllumination::IdealAnnularIllumination(const ov::serialization::UnarchivingKey&)
{
}

double IdealAnnularIllumination::getInclination() const
{
    // fmod drops full turns but keeps the sign: 405 gives 45, while -30 stays -30.
    return std::fmod(radiansToDegrees(m_inclinationRadians), 360.0);
}

std::vector<SampleSource::DirectionSample> IdealAnnularIllumination::getDirectionSamples(
    std::size_t count, RandomEngine& engine) const
{
    std::vector<DirectionSample> samples;
    samples.reserve(count);
    const double weight = 1.0 / static_cast<double>(count);
    const double sinInclination = std::sin(m_inclinationRadians);
    const double cosInclination = std::cos(m_inclinationRadians);
    for (std::size_t i = 0; i < count; ++i) {
        const double phi = drawAngle(engine);
        // A unit vector: at 45° it is (0.707 cos phi, 0.707 sin phi, 0.707).
        samples.push_back(
            { { std::cos(phi) * sinInclination, std::sin(phi) * sinInclination, cosInclination },
                weight });
    }
    return samples;
}

double IdealAnnularIllumination::getIdealLambertianRadiantFlux() const
{
    // At 45° this is 0.707 / 3.1416, about 0.225.
    return std::cos(m_inclinationRadians) / std::numbers::pi;
}

} // namespace ov::measurement::geometry
