/*
 * Models a circular aperture by its radius in millimetres and draws equally weighted random points
 * on it. The points lie around (0.5, 0.5) in the unit square, which getLocationMM maps onto the
 * square enclosing the disc.
 */
#include <ov/measurement/geometry/DiscAperture.h>

#include <ov/base/NumberText.h>

#include <cmath>

namespace ov::measurement::geometry {

DiscAperture::DiscAperture(double radiusMM, const std::wstring& name)
    : m_radiusMM(radiusMM)
    , m_name(name.empty() ? ov::formatText(L"%.1f mm", 2.0 * radiusMM) : name)
{
}

DiscAperture::DiscAperture(const ov::serialization::UnarchivingKey&)
{
}

bool DiscAperture::isSameAperture(const Aperture& other) const
{
    const auto* disc = dynamic_cast<const DiscAperture*>(&other);
    return disc && std::abs(disc->getDiameterMM() - getDiameterMM()) < 0.001;
}

ov::MatrixT<double, 3, 1> DiscAperture::getLocationMM(double u, double v) const
{
    const double r = m_radiusMM;
    // With a radius of 1.5, u = 0 gives -1.5, u = 0.5 gives 0 and u = 1 gives 1.5.
    return { 2.0 * u * r - r, 2.0 * v * r - r, 0.0 };
}

std::vector<Aperture::SurfaceSample> DiscAperture::getSurfaceSamples(
    std::size_t count, RandomEngine& engine) const
{
    std::vector<SurfaceSample> samples;
    samples.reserve(count);
    const double weight = 1.0 / static_cast<double>(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The square root spreads the points evenly over the area, where a plain draw would crowd
        // the centre; 0.5 is the disc's radius in the unit square.
        const double distance = std::sqrt(drawCanonical(engine)) * 0.5;
        const double phi = drawAngle(engine);
        samples.push_back(
            { { 0.5 + std::cos(phi) * distance, 0.5 + std::sin(phi) * distance }, weight });
    }
    return samples;
}

} // namespace ov::measurement::geometry
