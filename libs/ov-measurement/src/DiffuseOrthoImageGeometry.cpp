/*
 * Describes an image geometry lit by one ideal diffuse emitter and seen from a single direction.
 * Both are the same for the whole image, so the per-pixel accessors ignore their coordinates and
 * return the shared m_emitter and m_view. Single pixels can be turned into a SphereGeometry that
 * reuses these two objects with a pixel aperture. Comparison has two levels: similar geometries
 * agree in type, illumination and view, and the same geometry must also agree in image dimensions.
 */
#include <ov/measurement/DiffuseOrthoImageGeometry.h>

#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <cmath>
#include <typeinfo>

namespace ov::measurement {

DiffuseOrthoImageGeometry::DiffuseOrthoImageGeometry(const ov::SizeT<std::uint64_t>& sizePixel,
    geometry::RectangularAperturePtr aperture, geometry::IdealDiffuseIlluminationPtr emitter,
    geometry::SingleDirectionPtr view, const std::wstring& name, const Illumination& illumination)
    : ImageGeometry(sizePixel, std::move(aperture), name, illumination)
    , m_view(std::move(view))
    , m_emitter(std::move(emitter))
{
}

// The view starts as a zero vector, which is a placeholder and not a usable direction. Until a
// real view replaces it, the direction test in isSimilarImageGeometry has nothing meaningful to
// compare.
DiffuseOrthoImageGeometry::DiffuseOrthoImageGeometry(const ov::serialization::UnarchivingKey& key)
    : ImageGeometry(key)
    , m_view(ov::make_not_null_shared<geometry::SingleDirection>(Direction { 0.0, 0.0, 0.0 }))
    , m_emitter(ov::make_not_null_shared<geometry::IdealDiffuseIllumination>(key))
{
}

ov::not_null<std::shared_ptr<DiffuseOrthoImageGeometry>>
DiffuseOrthoImageGeometry::fromCartesianCoordinates(const ov::SizeT<std::uint64_t>& sizePixel,
    const ov::SizeT<double>& sizeMM, const Direction& view, const std::wstring& name,
    const Illumination& illumination)
{
    auto viewSource = ov::make_not_null_shared<geometry::SingleDirection>(view);
    // The factory always takes the upper variant of the emitter; another one has to be passed
    // through the constructor.
    auto emitter = ov::make_not_null_shared<geometry::IdealDiffuseIllumination>(
        geometry::IdealDiffuseIllumination::Upper);
    auto aperture = ov::make_not_null_shared<geometry::RectangularAperture>(sizeMM, std::wstring());
    return ov::make_not_null_shared<DiffuseOrthoImageGeometry>(sizePixel, std::move(aperture),
        std::move(emitter), std::move(viewSource), name, illumination);
}

DiffuseOrthoImageGeometry::Direction DiffuseOrthoImageGeometry::getViewDirection() const
{
    return m_view->getDirection();
}

bool DiffuseOrthoImageGeometry::hasSpatiallyConstantEmitter() const
{
    // Must stay in step with getEmitter(column, row), which returns the same object for every
    // pixel.
    return true;
}

bool DiffuseOrthoImageGeometry::hasSpatiallyConstantPickup() const
{
    return true;
}

geometry::SampleSourcePtr DiffuseOrthoImageGeometry::getEmitter(std::uint64_t, std::uint64_t) const
{
    return m_emitter;
}

geometry::SampleSourcePtr DiffuseOrthoImageGeometry::getEmitter() const
{
    return m_emitter;
}

geometry::SampleSourcePtr DiffuseOrthoImageGeometry::getPickup(std::uint64_t, std::uint64_t) const
{
    return m_view;
}

geometry::SampleSourcePtr DiffuseOrthoImageGeometry::getPickup() const
{
    return m_view;
}

bool DiffuseOrthoImageGeometry::isSameGeometry(const Geometry& other) const
{
    // The order matters: isSimilarImageGeometry checks the exact type, and only its success makes
    // the static_cast valid.
    return isSimilarImageGeometry(other)
        && hasSameImageDimensions(static_cast<const DiffuseOrthoImageGeometry&>(other));
}

ov::not_null<std::shared_ptr<Geometry>> DiffuseOrthoImageGeometry::clone() const
{
    return ov::make_not_null_shared<DiffuseOrthoImageGeometry>(*this);
}

ov::not_null<std::shared_ptr<SpotGeometry>> DiffuseOrthoImageGeometry::getSinglePixelGeometry(
    std::uint64_t column, std::uint64_t row) const
{
    geometry::AperturePtr pixelAperture = ImageGeometry::getAperture(row, column);
    // The pixel geometry takes over the name and illumination of the image, so the pixels of one
    // image cannot be told apart by name.
    return ov::make_not_null_shared<SphereGeometry>(
        m_emitter, m_view, std::move(pixelAperture), getName(), getIllumination());
}

bool DiffuseOrthoImageGeometry::isSimilarImageGeometry(const Geometry& other) const
{
    if (typeid(other) != typeid(DiffuseOrthoImageGeometry))
        return false;
    const auto& diffuse = static_cast<const DiffuseOrthoImageGeometry&>(other);
    // For unit vectors the dot product is the cosine of the angle between the views. 1 - cos(a) <
    // 1e-6 holds up to about 0.0014 radians, or 0.08 degrees. The emitters are not compared.
    return hasSameIllumination(other)
        && std::abs(1.0 - dot(diffuse.getViewDirection(), getViewDirection())) < 1e-6;
}

} // namespace ov::measurement
