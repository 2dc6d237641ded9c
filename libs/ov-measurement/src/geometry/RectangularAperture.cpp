/*
 * Models a rectangular aperture by its size and centre in millimetres. The rectangle and the (u,
 * v) mapping take the centre into account, while the diameter and the comparison with another
 * aperture use the size alone.
 */
#include <ov/measurement/geometry/RectangularAperture.h>

#include <ov/base/NumberText.h>

#include <cmath>

namespace ov::measurement::geometry {

// An empty name is replaced by the size to one decimal, such as "4.0 x 2.0 mm".
RectangularAperture::RectangularAperture(
    const ov::SizeT<double>& sizeMM, const ov::PointT<double>& centerMM, const std::wstring& name)
    : m_sizeMM(sizeMM)
    , m_centerMM(centerMM)
    , m_name(name.empty() ? ov::formatText(L"%.1f x %.1f mm", sizeMM.width, sizeMM.height) : name)
{
}

RectangularAperture::RectangularAperture(const ov::SizeT<double>& sizeMM, const std::wstring& name)
    : RectangularAperture(sizeMM, ov::PointT<double> { 0.0, 0.0 }, name)
{
}

RectangularAperture::RectangularAperture(const ov::serialization::UnarchivingKey&)
{
}

ov::RectT<double> RectangularAperture::getRectangleMM() const
{
    const double w = m_sizeMM.width;
    const double h = m_sizeMM.height;
    // Starts at the corner with the lowest coordinates: a 4 x 2 size centred on (1, 0) gives (-1,
    // -1, 4, 2).
    return { m_centerMM.x - w / 2.0, m_centerMM.y - h / 2.0, w, h };
}

double RectangularAperture::getDiameterMM() const
{
    // The diagonal serves as the diameter: 3 x 4 mm gives 5 mm.
    return std::sqrt(m_sizeMM.width * m_sizeMM.width + m_sizeMM.height * m_sizeMM.height);
}

bool RectangularAperture::isSameAperture(const Aperture& other) const
{
    const auto* rectangle = dynamic_cast<const RectangularAperture*>(&other);
    // Width is compared with width and height with height, so 4 x 2 and 2 x 4 differ.
    return rectangle && std::abs(rectangle->getWidthMM() - getWidthMM()) < 0.001
        && std::abs(rectangle->getHeightMM() - getHeightMM()) < 0.001;
}

ov::MatrixT<double, 3, 1> RectangularAperture::getLocationMM(double u, double v) const
{
    const double w = m_sizeMM.width;
    const double h = m_sizeMM.height;
    // With width 4 and centre x = 1, u = 0 gives -1 and u = 1 gives 3.
    return { w * u - w / 2.0 + m_centerMM.x, h * v - h / 2.0 + m_centerMM.y, 0.0 };
}

std::vector<Aperture::SurfaceSample> RectangularAperture::getSurfaceSamples(
    std::size_t count, RandomEngine& engine) const
{
    std::vector<SurfaceSample> samples;
    samples.reserve(count);
    // Equal weights that add up to 1; for a count of 0 the value goes unused and the result is
    // empty.
    const double weight = 1.0 / static_cast<double>(count);
    const double w = m_sizeMM.width;
    const double h = m_sizeMM.height;
    for (std::size_t i = 0; i < count; ++i) {
        const double y = drawCanonical(engine) * h - h / 2.0;
        const double x = drawCanonical(engine) * w - w / 2.0;
        samples.push_back({ { x, y }, weight });
    }
    return samples;
}

} // namespace ov::measurement::geometry
