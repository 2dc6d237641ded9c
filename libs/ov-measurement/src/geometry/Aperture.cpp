/*
 * Supplies the shorter forms of an aperture's location and sampling queries, each passing on to
 * the form a concrete aperture implements. Sampling without an engine draws from the shared
 * aperture engine.
 */
#include <ov/measurement/geometry/Aperture.h>

#include "geometry/DefaultEngines.h"

#include <stdexcept>

namespace ov::measurement::geometry {

Aperture::~Aperture() = default;

ov::MatrixT<double, 3, 1> Aperture::getLocationMM(const ov::MatrixT<double, 2, 1>& uv) const
{
    return getLocationMM(uv[0], uv[1]);
}

std::vector<Aperture::SurfaceSample> Aperture::getSurfaceSamples(std::size_t count) const
{
    return getSurfaceSamples(count, apertureEngine());
}

Aperture::SurfaceSample Aperture::getSurfaceSample() const
{
    return getSurfaceSample(apertureEngine());
}

Aperture::SurfaceSample Aperture::getSurfaceSample(RandomEngine& engine) const
{
    const std::vector<SurfaceSample> samples = getSurfaceSamples(1, engine);
    // An aperture may return no samples, and front() on an empty vector is undefined.
    if (samples.empty())
        throw std::out_of_range("aperture has no surface to sample");
    return samples.front();
}

} // namespace ov::measurement::geometry
