/*
 * Combines the annular directions with a grid of pixels over a rectangular aperture. Light and
 * view are the same for the whole image, so the per-pixel getters ignore their coordinates and
 * forward to the annular base, as the plain getters do. Comparison works in two stages: similarity
 * checks type, illumination and directions, and sameness adds the image dimensions. A single pixel
 * can be taken out as an annular spot geometry.
 */
#include <ov/measurement/AnnularImageGeometry.h>

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <typeinfo>

namespace ov::measurement {

AnnularImageGeometry::AnnularImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
    geometry::RectangularAperturePtr aperture, IdealAnnularIlluminationPtr ring,
    geometry::SingleDirectionPtr view, const std::wstring& name, const Illumination& illumination)
    : AnnularGeometry(std::move(ring), std::move(view))
    , ImageGeometry(sizePixel, std::move(aperture), name, illumination)
{
}

AnnularImageGeometry::AnnularImageGeometry(const ov::serialization::UnarchivingKey& key)
    : AnnularGeometry(key)
    , ImageGeometry(key)
{
}

ov::not_null<std::shared_ptr<AnnularImageGeometry>> AnnularImageGeometry::fromAngles(
    const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM, double lightAngle,
    double viewAngle, const std::wstring& name, const Illumination& illumination)
{
    // The view is placed at azimuth 0, as the two angles say nothing about its azimuth.
    auto view = ov::make_not_null_shared<geometry::SingleDirection>(viewAngle, 0.0);
    auto ring = ov::make_not_null_shared<geometry::IdealAnnularIllumination>(lightAngle);
    auto aperture = ov::make_not_null_shared<geometry::RectangularAperture>(sizeMM, std::wstring());
    auto result = ov::make_not_null_shared<AnnularImageGeometry>(
        sizePixel, std::move(aperture), std::move(ring), std::move(view), name, illumination);
    // The name is filled in after construction because the angle text is read from the finished
    // object: light 45 and view 0 with an empty name give "45°/0°".
    if (result->getName().empty())
        result->setName(result->getAngleString());
    return result;
}

bool AnnularImageGeometry::isKnownBy(const GeometryName& name) const
{
    // The general name match comes first; a name that fails it can still match through its annular
    // angles, within the tolerance of the annular base.
    return Geometry::isKnownBy(name) || AnnularGeometry::isKnownBy(name);
}

bool AnnularImageGeometry::hasSpatiallyConstantEmitter() const
{
    return true;
}

bool AnnularImageGeometry::hasSpatiallyConstantPickup() const
{
    return true;
}

geometry::SampleSourcePtr AnnularImageGeometry::getEmitter(std::uint64_t, std::uint64_t) const
{
    return AnnularGeometry::getEmitter();
}

geometry::SampleSourcePtr AnnularImageGeometry::getEmitter() const
{
    return AnnularGeometry::getEmitter();
}

geometry::SampleSourcePtr AnnularImageGeometry::getPickup(std::uint64_t, std::uint64_t) const
{
    return AnnularGeometry::getPickup();
}

geometry::SampleSourcePtr AnnularImageGeometry::getPickup() const
{
    return AnnularGeometry::getPickup();
}

bool AnnularImageGeometry::isSameGeometry(const Geometry& other) const
{
    // The order matters: the similarity test has proved the exact type before the cast is
    // evaluated, and a false result skips the cast.
    return isSimilarImageGeometry(other)
        && hasSameImageDimensions(static_cast<const AnnularImageGeometry&>(other));
}

ov::not_null<std::shared_ptr<Geometry>> AnnularImageGeometry::clone() const
{
    return ov::make_not_null_shared<AnnularImageGeometry>(*this);
}

ov::not_null<std::shared_ptr<SpotGeometry>> AnnularImageGeometry::getSinglePixelGeometry(
    std::uint64_t column, std::uint64_t row) const
{
    geometry::AperturePtr pixelAperture = ImageGeometry::getAperture(row, column);
    // The spot reuses this image's ring, view, name and illumination; the aperture is what makes
    // it specific to the pixel.
    return ov::make_not_null_shared<AnnularSpotGeometry>(
        ring(), view(), std::move(pixelAperture), getName(), getIllumination());
}

bool AnnularImageGeometry::isSimilarImageGeometry(const Geometry& other) const
{
    // typeid asks for exactly this class, so an object of a derived class is not similar. It also
    // makes the cast below valid.
    if (typeid(other) != typeid(AnnularImageGeometry))
        return false;
    return hasSameIllumination(other)
        && hasSameDirections(static_cast<const AnnularImageGeometry&>(other));
}

} // namespace ov::measurement
