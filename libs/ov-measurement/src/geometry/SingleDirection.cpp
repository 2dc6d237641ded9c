/*
 * Represents a source with one fixed direction, given as a vector or as polar angles, so sampling
 * needs no random draw.
 */
#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"

#include <cmath>
#include <numbers>

namespace ov::measurement::geometry {

SingleDirection::SingleDirection(const Direction& direction)
    : m_direction(direction)
{
}

SingleDirection::SingleDirection(double thetaDegrees, double phiDegrees)
    : m_direction(directionFromPolarAngles(thetaDegrees, phiDegrees))
{
}

SingleDirection::SingleDirection(const ov::serialization::UnarchivingKey&)
{
}

std::vector<SampleSource::DirectionSample> SingleDirection::getDirectionSamples(
    std::size_t, RandomEngine&) const
{
    // The count is ignored: one sample of full weight stands for the whole set, even when 0 or 100
    // are requested.
    return { getDirectionSample() };
}

SampleSource::DirectionSample SingleDirection::getDirectionSample() const
{
    return { m_direction, 1.0 };
}

double SingleDirection::getIdealLambertianRadiantFlux() const
{
    // For a unit direction z is the cosine of the inclination, so (0, 0, 1) gives 1 / pi, about
    // 0.318.
    return m_direction[2] / std::numbers::pi;
}

} // namespace ov::measurement::geometry
