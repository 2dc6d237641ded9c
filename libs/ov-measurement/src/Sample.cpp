/*
 * Keeps a measured value as a float image, together with the geometry it was taken at and a
 * description of what its channels mean. Spot values are stored as images of one pixel with a
 * channel per component, so spots and images share the same access code. The description is a
 * variant whose index decides the kind of sample: 0 for wavelengths, 1 for a matrix to XYZ, 2 for
 * a system response. Cropping replaces value and geometry together, since the pixels have meaning
 * only with the geometry that places them.
 */
#include <ov/measurement/Sample.h>

#include <ov/color/SpectrumMaps.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/UninitializedGeometry.h>
#include <ov/measurement/geometry/RectangularAperture.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ov::measurement {

namespace {

ov::Image<float> singlePixelImage(const float* values, std::size_t count)
{
    // One pixel with count channels. The values are copied, so the caller's buffer has to last
    // only for this call.
    ov::Image<float> image(1, 1, 1, count);
    std::copy_n(values, count, image.getData());
    return image;
}

ov::RectT<double> imageRectangleMM(const ImageGeometry& geometry)
{
    return geometry.getImageAperture()->getRectangleMM();
}

/// A pixel offset that must be whole. Offsets computed from millimetres
/// carry rounding noise on either side of the integer, so the nearest
/// integer is taken and the noise tolerated up to 0.001 pixel.
std::size_t wholePixelOffset(double offset)
{
    const double nearest = std::round(offset);
    // Negated so that a NaN is refused as well. An offset of 2.9996 is 0.0004 from 3 and passes as
    // 3, while 2.5 throws.
    if (!(std::abs(nearest - offset) <= 0.001))
        throw std::runtime_error("cropping with fractional integer coordinates not implemented");
    // In cropToGeometry the containment check has already ruled out real negative offsets. What
    // can remain is a negative zero, whose sign is dropped here.
    return static_cast<std::size_t>(std::abs(nearest));
}

} // namespace

// The specification is held as a shared constant object, so copies of a sample refer to the same
// one instead of duplicating long wavelength lists.
Sample::Sample(GeometryPtr geometry, ColorSpecification specification, ov::Image<float> value)
    : m_geometry(std::move(geometry))
    , m_colorSpecification(std::make_shared<const ColorSpecification>(std::move(specification)))
    , m_value(std::move(value))
{
}

Sample::Sample(ov::Image<float> value, ColorSpecification specification, ImageGeometryPtr geometry)
    : Sample(GeometryPtr(geometry), std::move(specification), std::move(value))
{
}

Sample::Sample(
    const Eigen::RowVectorXf& value, ColorSpecification specification, SpotGeometryPtr geometry)
    : Sample(GeometryPtr(geometry), std::move(specification),
        singlePixelImage(value.data(), static_cast<std::size_t>(value.size())))
{
}

// The matrix becomes alternative 1 of the specification, which makes the sample trichromatic; its
// three components become three channels.
Sample::Sample(const ov::MatrixT<float, 3, 1>& value,
    const ov::MatrixT<float, 3, 3>& conversionToXYZ, SpotGeometryPtr geometry)
    : Sample(GeometryPtr(geometry), conversionToXYZ, singlePixelImage(value.data(), 3))
{
}

// One channel per wavelength, in the order of the spectrum. The wavelengths go into the
// specification and the values into the image.
Sample::Sample(const ov::Spectrum& spectrum, SpotGeometryPtr geometry)
    : Sample(GeometryPtr(geometry), ov::VectorXf(ov::asEigen(spectrum.wavelengths)),
        singlePixelImage(spectrum.values.data(), spectrum.values.size()))
{
}

Sample::Sample(float value, const ov::Spectrum& systemResponse, SpotGeometryPtr geometry)
    : Sample(GeometryPtr(geometry), systemResponse, singlePixelImage(&value, 1))
{
}

// Builds a placeholder geometry from the key and starts with no value. The empty wavelength vector
// selects alternative 0, so the sample reports itself as spectral.
Sample::Sample(const ov::serialization::UnarchivingKey& key)
    : Sample(
        GeometryPtr(ov::make_not_null_shared<serialization_detail::UninitializedGeometry>(key)),
        ov::VectorXf(), ov::Image<float>())
{
}

Sample::~Sample() = default;

ov::Image<float> Sample::getPreview() const
{
    return m_value;
}

const ColorSpecification& Sample::getColorSpecification() const
{
    return *m_colorSpecification;
}

Eigen::RowVectorXf Sample::getValue(std::size_t row, std::size_t column) const
{
    if (row >= getRows() || column >= getColumns())
        throw std::out_of_range((boost::format("no value for (%d, %d)") % row % column).str());
    const auto channels = static_cast<Eigen::Index>(m_value.getChannels());
    // getElementIndex takes the column first, the reverse of this method's own parameters. The
    // channels of a pixel lie next to each other, so one pointer reaches them all.
    const float* pixel = m_value.getData() + m_value.getElementIndex(column, row, 0, 0);
    // The map only views the image memory; converting it to the return type copies the values, so
    // the result may outlive the sample.
    return Eigen::Map<const Eigen::RowVectorXf>(pixel, channels);
}

std::size_t Sample::getRows() const
{
    return static_cast<std::size_t>(m_value.getHeight());
}

std::size_t Sample::getColumns() const
{
    return static_cast<std::size_t>(m_value.getWidth());
}

std::optional<ov::VectorXf> Sample::getWavelengths() const
{
    // get_if gives null when the specification holds another alternative, which becomes an empty
    // optional here. The two getters that follow work the same way.
    if (const auto* wavelengths = std::get_if<0>(m_colorSpecification.get()))
        return *wavelengths;
    return std::nullopt;
}

std::optional<ov::MatrixT<float, 3, 3>> Sample::getConversionToXYZ() const
{
    if (const auto* matrix = std::get_if<1>(m_colorSpecification.get()))
        return *matrix;
    return std::nullopt;
}

std::optional<ov::Spectrum> Sample::getSystemResponse() const
{
    if (const auto* response = std::get_if<2>(m_colorSpecification.get()))
        return *response;
    return std::nullopt;
}

bool Sample::isSpectral() const
{
    return m_colorSpecification->index() == 0;
}

bool Sample::isTrichromatic() const
{
    return m_colorSpecification->index() == 1;
}

bool Sample::isIntegral() const
{
    return m_colorSpecification->index() == 2;
}

bool Sample::isSpatial() const
{
    // An image without pixels is neither spatial nor uniform, so the two are not exact opposites.
    return getRows() * getColumns() > 1;
}

bool Sample::isUniform() const
{
    return getRows() * getColumns() == 1;
}

std::wstring Sample::getName() const
{
    // A name that was set wins even when it is the empty string; only a sample never given one
    // falls back to its geometry's name.
    return m_name ? *m_name : m_geometry->getName();
}

void Sample::setName(const std::wstring& name)
{
    m_name = name;
}

void Sample::setAuxiliaryDataList(const AuxiliaryDataList& list)
{
    if (&list != &m_auxiliaryData)
        m_auxiliaryData = list;
}

ov::RectT<double> Sample::getMeasurementSpot() const
{
    const auto aperture = m_geometry->getAperture();
    // A rectangle brings its own position and size. Any other aperture is reported as the square
    // around the origin that encloses its diameter: 8 mm gives a corner at (-4, -4) and sides of
    // 8.
    if (const auto* rectangle = dynamic_cast<const geometry::RectangularAperture*>(&*aperture))
        return rectangle->getRectangleMM();
    const double diameter = aperture->getDiameterMM();
    return { -diameter / 2, -diameter / 2, diameter, diameter };
}

void Sample::cropToGeometry(const ImageGeometry& target)
{
    // Points into the object held by m_geometry, so it must not be used once that member is
    // replaced at the end.
    const auto* current = dynamic_cast<const ImageGeometry*>(&*m_geometry);
    if (!current)
        throw std::runtime_error("sample does not have an image geometry");
    const auto cropped = current->croppedTo(target);
    // croppedTo returns the same object when both areas are equal, so there are no pixels to cut.
    if (&*cropped == current)
        return;

    const ov::RectT<double> oldArea = imageRectangleMM(*current);
    const ov::RectT<double> newArea = imageRectangleMM(*cropped);
    const auto pixelPerMM = cropped->getPixelPerMM();
    // Rows count downward from the upper edge, while y points up.
    const std::size_t columnOffset = wholePixelOffset(pixelPerMM[0] * (newArea.x - oldArea.x));
    // Measured between the upper edges, with the sign turned to count downward. At 10 pixels per
    // mm, an old upper edge at y = 10 and a new one at y = 7 skip 30 rows.
    const std::size_t rowOffset = wholePixelOffset(
        -pixelPerMM[1] * ((newArea.y + newArea.height) - (oldArea.y + oldArea.height)));

    const auto width = static_cast<std::size_t>(cropped->getWidthPixel());
    const auto height = static_cast<std::size_t>(cropped->getHeightPixel());
    // The geometries agree on the area only within their tolerances; never
    // read past the stored pixels.
    if (columnOffset + width > getColumns() || rowOffset + height > getRows())
        throw std::runtime_error("the aperture of the other geometry is not fully included");

    const auto channels = static_cast<std::size_t>(m_value.getChannels());
    ov::Image<float> croppedValue(width, height, 1, channels);
    // Copies row by row because a source row is longer than a cropped one whenever columns are
    // cut. Within a row the wanted pixels and their channels are contiguous, so each needs one
    // copy of width times channels floats.
    for (std::size_t row = 0; row < height; ++row)
        std::copy_n(
            m_value.getData() + m_value.getElementIndex(columnOffset, rowOffset + row, 0, 0),
            width * channels, croppedValue.getData() + croppedValue.getElementIndex(0, row, 0, 0));

    // Value and geometry change only after all checks have passed, so a refused crop leaves the
    // sample as it was.
    m_value = std::move(croppedValue);
    m_geometry = GeometryPtr(cropped);
}

} // namespace ov::measurement
