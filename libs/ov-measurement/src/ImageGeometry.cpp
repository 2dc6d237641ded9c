/*
 * Maps a grid of pixels onto a rectangular aperture measured in millimetres, and cuts that grid
 * down to a smaller rectangle. The pixel counts and the shared aperture together fix the
 * resolution, so sizes, pixel density and the apertures of single pixels are derived from these
 * two on each call. Cropping checks containment first and resolution second, then hands back
 * either this very object or a changed clone, so the source geometry stays as it was. A crop that
 * would also change the resolution ends in an exception.
 */
#include <ov/measurement/ImageGeometry.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/geometry/RectangularAperture.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ov::measurement {

namespace {

// "Pixel <column>, <row>". Written digit by digit: an image asks for one name
// per pixel, and a formatting stream per name would cost more than the pixel's
// geometry itself.
std::wstring pixelName(std::uint64_t column, std::uint64_t row)
{
    // A 64-bit number has at most 20 digits.
    char text[64] = "Pixel ";
    // The column starts at offset 6, right behind the prefix, and even 20 digits end at offset 26,
    // well before the limit of 32. With the separator and a 20-digit row the text reaches offset
    // 48 at most. Column 12 and row 3 give "Pixel 12, 3".
    char* end = std::to_chars(text + 6, text + 32, column).ptr;
    *end++ = ',';
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, row).ptr;
    // Widens the characters one by one, which is correct because the text holds nothing but ASCII.
    return std::wstring(text, end);
}

bool liesWithin(double value, double low, double high)
{
    // Both ends count as inside, and a NaN in any of the three numbers gives false.
    return low <= value && value <= high;
}

bool containsRectangle(const ov::RectT<double>& outer, const ov::RectT<double>& inner)
{
    // The rectangles are parallel to the axes, so it is enough to test the low and the high corner
    // of the inner one. A shared edge counts as contained.
    return liesWithin(inner.x, outer.x, outer.x + outer.width)
        && liesWithin(inner.y, outer.y, outer.y + outer.height)
        && liesWithin(inner.x + inner.width, outer.x, outer.x + outer.width)
        && liesWithin(inner.y + inner.height, outer.y, outer.y + outer.height);
}

const char* const resolutionChangeMessage = "cropping with resolution change not implemented";

} // namespace

ImageGeometry::ImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
    geometry::RectangularAperturePtr imageAperture, const std::wstring& name,
    const Illumination& illumination)
    : Geometry(name, illumination)
    , m_sizePixel(sizePixel)
    , m_imageAperture(std::move(imageAperture))
{
}

ImageGeometry::ImageGeometry(const ov::serialization::UnarchivingKey& key)
    : Geometry(key)
    , m_imageAperture(ov::make_not_null_shared<geometry::RectangularAperture>(key))
{
}

std::uint64_t ImageGeometry::getRows() const
{
    return m_sizePixel.height;
}

std::uint64_t ImageGeometry::getColumns() const
{
    return m_sizePixel.width;
}

geometry::AperturePtr ImageGeometry::getAperture(std::uint64_t row, std::uint64_t column) const
{
    // Also guards the divisions below: with a width or height of zero every index is out of range.
    // The indices are unsigned, so a negative number passed by a caller arrives as a huge one and
    // is refused too.
    if (column >= m_sizePixel.width || row >= m_sizePixel.height)
        throw std::out_of_range(
            ov::formatText("pixel coordinate (%d, %d) out of range", column, row));
    // The half moves from the pixel's edge to its centre. With 4 columns, column 0 gives u = 0.125
    // and column 3 gives u = 0.875.
    const double u = (static_cast<double>(column) + 0.5) / static_cast<double>(m_sizePixel.width);
    const double v = (static_cast<double>(row) + 0.5) / static_cast<double>(m_sizePixel.height);
    // Row 0 is at the top of the image, the high end of y.
    const ov::MatrixT<double, 3, 1> centre = m_imageAperture->getLocationMM(u, 1.0 - v);
    const ov::SizeT<double> pixelSize { getWidthMM() / static_cast<double>(m_sizePixel.width),
        getHeightMM() / static_cast<double>(m_sizePixel.height) };
    return ov::make_not_null_shared<geometry::RectangularAperture>(
        pixelSize, ov::PointT<double> { centre[0], centre[1] }, pixelName(column, row));
}

geometry::AperturePtr ImageGeometry::getAperture() const
{
    return m_imageAperture;
}

double ImageGeometry::getWidthMM() const
{
    return m_imageAperture->getWidthMM();
}

double ImageGeometry::getHeightMM() const
{
    return m_imageAperture->getHeightMM();
}

ov::SizeT<double> ImageGeometry::getSizeMM() const
{
    return m_imageAperture->getSizeMM();
}

ov::MatrixT<double, 2, 1> ImageGeometry::getPixelPerMM() const
{
    // Pixels per millimetre, x first: 200 columns over 10 mm give 20. The two axes are
    // independent, so pixels need not be square.
    return { static_cast<double>(m_sizePixel.width) / getWidthMM(),
        static_cast<double>(m_sizePixel.height) / getHeightMM() };
}

bool ImageGeometry::hasSameImageDimensions(const ImageGeometry& other) const
{
    return m_sizePixel == other.m_sizePixel
        && m_imageAperture->isSameAperture(*other.m_imageAperture);
}

ov::not_null<std::shared_ptr<const ImageGeometry>> ImageGeometry::croppedTo(
    const ImageGeometry& other) const
{
    const ov::RectT<double> mine = m_imageAperture->getRectangleMM();
    const ov::RectT<double> theirs = other.m_imageAperture->getRectangleMM();
    if (!containsRectangle(mine, theirs))
        throw std::runtime_error("the aperture of the other geometry is not fully included");

    // Compares densities instead of pixel counts, because a crop has fewer pixels by nature. 100
    // pixels on 10 mm and 50 pixels on 5 mm are both 10 per mm and pass; 51 pixels on 5 mm are
    // 10.2 per mm and throw.
    const ov::MatrixT<double, 2, 1> difference = getPixelPerMM() - other.getPixelPerMM();
    if (std::max(std::abs(difference[0]), std::abs(difference[1])) > 0.001)
        throw std::runtime_error(resolutionChangeMessage);

    // Returns this object itself when there is nothing to cut. Sample::cropToGeometry compares
    // addresses to notice this case, so returning an equal copy here would make it copy the pixels
    // for nothing.
    if (mine == theirs)
        return ov::not_null<std::shared_ptr<const ImageGeometry>>(
            std::static_pointer_cast<const ImageGeometry>(shared_from_this()));

    // Cloning carries over what the base class holds, and only the aperture and the pixel counts
    // are then replaced. The aperture object is shared with the other geometry, and the counts are
    // taken from it instead of being computed from millimetres, so they need no rounding.
    auto copy = std::dynamic_pointer_cast<ImageGeometry>(std::shared_ptr<Geometry>(clone()));
    copy->m_imageAperture = other.m_imageAperture;
    copy->m_sizePixel = other.m_sizePixel;
    return ov::not_null<std::shared_ptr<const ImageGeometry>>(std::move(copy));
}

ov::not_null<std::shared_ptr<const ImageGeometry>> ImageGeometry::croppedAndScaledTo(
    const ImageGeometry&) const
{
    throw std::runtime_error(resolutionChangeMessage);
}

} // namespace ov::measurement
