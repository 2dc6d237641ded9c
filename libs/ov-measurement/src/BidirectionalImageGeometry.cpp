/*
 * Combines one light and one view direction with a grid of pixels over a rectangular aperture. The
 * directions hold for the whole image, so the getters with pixel coordinates return the same
 * sources as those without. Similarity checks type, illumination and directions; sameness adds the
 * image dimensions. A pixel can be taken out as a bidirectional spot geometry that keeps the
 * image's directions.
 */
#include <ov/measurement/BidirectionalImageGeometry.h>

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <typeinfo>

namespace ov::measurement {

BidirectionalImageGeometry::BidirectionalImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
    geometry::RectangularAperturePtr aperture, geometry::SingleDirectionPtr light,
    geometry::SingleDirectionPtr view, const std::wstring& name, const Illumination& illumination)
    : BidirectionalGeometry(std::move(light), std::move(view))
    , ImageGeometry(sizePixel, std::move(aperture), name, illumination)
{
}

BidirectionalImageGeometry::BidirectionalImageGeometry(const ov::serialization::UnarchivingKey& key)
    : BidirectionalGeometry(key)
    , ImageGeometry(key)
{
}

ov::not_null<std::shared_ptr<BidirectionalImageGeometry>>
BidirectionalImageGeometry::fromCartesianCoordinates(const ov::SizeT<std::uint64_t>& sizePixel,
    const ov::SizeT<double>& sizeMM, const Direction& light, const Direction& view,
    const std::wstring& name, const Illumination& illumination)
{
    // Light and view are passed as plain vectors of one type, so their order in the call matters.
    // The name is handed on as given; no text is derived from the directions.
    auto viewSource = ov::make_not_null_shared<geometry::SingleDirection>(view);
    auto lightSource = ov::make_not_null_shared<geometry::SingleDirection>(light);
    auto aperture = ov::make_not_null_shared<geometry::RectangularAperture>(sizeMM, std::wstring());
    return ov::make_not_null_shared<BidirectionalImageGeometry>(sizePixel, std::move(aperture),
        std::move(lightSource), std::move(viewSource), name, illumination);
}

bool BidirectionalImageGeometry::isKnownBy(const GeometryName& name) const
{
    // The general name match is tried first; otherwise both named directions must lie within 0.1
    // degree of the geometry's own.
    return Geometry::isKnownBy(name) || BidirectionalGeometry::isKnownBy(name);
}

bool BidirectionalImageGeometry::hasSpatiallyConstantEmitter() const
{
    return true;
}

bool BidirectionalImageGeometry::hasSpatiallyConstantPickup() const
{
    return true;
}

geometry::SampleSourcePtr BidirectionalImageGeometry::getEmitter(std::uint64_t, std::uint64_t) const
{
    // The pixel coordinates are unnamed because the emitter does not depend on them, in line with
    // hasSpatiallyConstantEmitter.
    return BidirectionalGeometry::getEmitter();
}

geometry::SampleSourcePtr BidirectionalImageGeometry::getEmitter() const
{
    return BidirectionalGeometry::getEmitter();
}

geometry::SampleSourcePtr BidirectionalImageGeometry::getPickup(std::uint64_t, std::uint64_t) const
{
    return BidirectionalGeometry::getPickup();
}

geometry::SampleSourcePtr BidirectionalImageGeometry::getPickup() const
{
    return BidirectionalGeometry::getPickup();
}

bool BidirectionalImageGeometry::isSameGeometry(const Geometry& other) const
{
    // The similarity test has to stay on the left: it returns false for any other type, so the
    // cast is reached for this exact class alone.
    return isSimilarImageGeometry(other)
        && hasSameImageDimensions(static_cast<const BidirectionalImageGeometry&>(other));
}

ov::not_null<std::shared_ptr<Geometry>> BidirectionalImageGeometry::clone() const
{
    return ov::make_not_null_shared<BidirectionalImageGeometry>(*this);
}

ov::not_null<std::shared_ptr<SpotGeometry>> BidirectionalImageGeometry::getSinglePixelGeometry(
    std::uint64_t column, std::uint64_t row) const
{
    geometry::AperturePtr pixelAperture = ImageGeometry::getAperture(row, column);
    // Light, view, name and illumination are those of the image; the aperture alone depends on the
    // pixel.
    return ov::make_not_null_shared<BidirectionalSpotGeometry>(
        light(), view(), std::move(pixelAperture), getName(), getIllumination());
}

bool BidirectionalImageGeometry::isSimilarImageGeometry(const Geometry& other) const
{
    // An exact type match is required, so objects of derived classes are refused as well.
    if (typeid(other) != typeid(BidirectionalImageGeometry))
        return false;
    // The argument false rules out the reciprocal case: an image with light and view exchanged is
    // not similar. Pixel counts and aperture are left out here, so images of different size can be
    // similar.
    return hasSameIllumination(other)
        && hasSameDirections(static_cast<const BidirectionalImageGeometry&>(other), false);
}

} // namespace ov::measurement
