#include <ov/measurement/geometry/IdealDiffuseIllumination.h>

#include "Angles.h"

#include <algorithm>
#include <stdexcept>

namespace ov::measurement::geometry {

namespace {

/// Below this share of admissible candidates a sampler would draw thousands
/// of candidates per sample; such a cone leaves practically no direction.
constexpr double minimumAdmissibleShare = 1e-4;

/// Guards the sampler should a blank object be filled without the check.
constexpr std::size_t maximumConsecutiveRejections = 10'000'000;

/// The share of candidates (uniform over the solid angle of z >= 0, i.e.
/// uniform in z) that lie outside the cone, by the midpoint rule over z. On
/// each circle of constant z the excluded part is an arc whose length has a
/// closed form.
double admissibleShare(const Direction& centre, double cosHalfApex)
{
    constexpr int slices = 4096;
    const double radialReach = std::hypot(centre[0], centre[1]);
    double share = 0.0;
    for (int i = 0; i < slices; ++i) {
        const double z = (i + 0.5) / slices;
        const double q = std::sqrt(std::max(0.0, 1.0 - z * z)) * radialReach;
        const double threshold = cosHalfApex - centre[2] * z;
        // On this circle dot(centre, d) = q cos(psi) + centre.z * z; the
        // candidate is excluded where q cos(psi) > threshold.
        double excluded;
        if (q == 0.0)
            excluded = threshold < 0.0 ? 1.0 : 0.0;
        else if (threshold / q >= 1.0)
            excluded = 0.0;
        else if (threshold / q < -1.0)
            excluded = 1.0;
        else
            excluded = std::acos(threshold / q) / std::numbers::pi;
        share += 1.0 - excluded;
    }
    return share / slices;
}

} // namespace

IdealDiffuseIllumination::DirectionCone::DirectionCone(
    const Direction& centralDirection, double apexAngleDegrees)
    : m_centralDirection(centralDirection)
    , m_cosHalfApex(std::cos(degreesToRadians(apexAngleDegrees / 2.0)))
{
}

IdealDiffuseIllumination::DirectionCone::DirectionCone(const ov::serialization::UnarchivingKey&)
{
}

double IdealDiffuseIllumination::DirectionCone::getApexAngle() const
{
    return 2.0 * std::fmod(radiansToDegrees(std::acos(m_cosHalfApex)), 360.0);
}

bool IdealDiffuseIllumination::DirectionCone::inCone(const Direction& direction) const
{
    return dot(m_centralDirection, direction) > m_cosHalfApex;
}

void IdealDiffuseIllumination::requireSampleableCone(const std::optional<DirectionCone>& cone)
{
    if (!cone)
        return;
    // A NaN anywhere excludes nothing (the comparison in inCone fails).
    if (!(admissibleShare(cone->m_centralDirection, cone->m_cosHalfApex) < minimumAdmissibleShare))
        return;
    throw std::invalid_argument(
        "the excluded direction cone leaves no direction of the hemisphere to sample");
}

IdealDiffuseIllumination::IdealDiffuseIllumination(
    Orientation hemisphere, const std::optional<DirectionCone>& excludedCone)
    : m_hemisphere(hemisphere)
    , m_excludedCone(excludedCone)
{
    requireSampleableCone(m_excludedCone);
}

IdealDiffuseIllumination::IdealDiffuseIllumination(const ov::serialization::UnarchivingKey&)
{
}

IdealDiffuseIllumination::DirectionCone IdealDiffuseIllumination::getExcludedDirectionCone() const
{
    if (m_excludedCone)
        return *m_excludedCone;
    return DirectionCone(Direction { 0.0, 0.0, 1.0 }, 0.0);
}

bool IdealDiffuseIllumination::directionExcluded(const Direction& direction) const
{
    return m_excludedCone && m_excludedCone->inCone(direction);
}

std::vector<SampleSource::DirectionSample> IdealDiffuseIllumination::getDirectionSamples(
    std::size_t count, RandomEngine& engine) const
{
    std::vector<DirectionSample> samples;
    samples.reserve(count);
    const double weight = 1.0 / static_cast<double>(count);
    std::size_t rejectionsInARow = 0;
    while (samples.size() < count) {
        const double z = drawCanonical(engine);
        const double rho = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double phi = drawAngle(engine);
        const Direction candidate { std::cos(phi) * rho, std::sin(phi) * rho, z };
        if (directionExcluded(candidate)) {
            if (++rejectionsInARow == maximumConsecutiveRejections)
                throw std::runtime_error(
                    "the excluded direction cone leaves no direction of the hemisphere to sample");
            continue;
        }
        rejectionsInARow = 0;
        samples.push_back({ candidate, weight });
    }
    return samples;
}

double IdealDiffuseIllumination::getIdealLambertianRadiantFlux() const
{
    return 1.0;
}

} // namespace ov::measurement::geometry
