/*
 * Reduces the ways of asking for direction samples to the one that takes a count and an engine,
 * which concrete sources implement. Calls without an engine share a process-wide one.
 */
#include <ov/measurement/geometry/SampleSource.h>

#include "geometry/DefaultEngines.h"

#include <cmath>

namespace ov::measurement::geometry {

SampleSource::~SampleSource() = default;

std::vector<SampleSource::DirectionSample> SampleSource::getDirectionSamples(
    std::size_t count) const
{
    return getDirectionSamples(count, sampleSourceEngine());
}

SampleSource::DirectionSample SampleSource::getDirectionSample() const
{
    return getDirectionSample(sampleSourceEngine());
}

SampleSource::DirectionSample SampleSource::getDirectionSample(RandomEngine& engine) const
{
    // Every source gives at least one sample when asked for one.
    return getDirectionSamples(1, engine).front();
}

ov::MatrixT<double, 2, 1> SampleSource::sampleDisk(double radius, RandomEngine& engine)
{
    // The square root keeps the density even: a quarter of the points fall within half the radius,
    // which is that inner disc's share of the area.
    const double r = radius * std::sqrt(drawCanonical(engine));
    const double phi = drawAngle(engine);
    return { r * std::cos(phi), r * std::sin(phi) };
}

} // namespace ov::measurement::geometry
