/*
 * Acts as an aperture without a surface: locating a point throws, and sampling returns an empty
 * list, which Aperture::getSurfaceSample turns into an out_of_range exception.
 */
#include <ov/measurement/geometry/UninitializedAperture.h>

#include <stdexcept>

namespace ov::measurement::serialization_detail {

ov::MatrixT<double, 3, 1> UninitializedAperture::getLocationMM(double, double) const
{
    throw std::out_of_range("not on aperture");
}

std::vector<geometry::Aperture::SurfaceSample> UninitializedAperture::getSurfaceSamples(
    std::size_t, geometry::RandomEngine&) const
{
    return {};
}

} // namespace ov::measurement::serialization_detail
