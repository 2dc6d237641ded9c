/*
 * Combines two base classes into a spot measurement with one light and one view direction:
 * BidirectionalGeometry holds the directions, SpotGeometry the aperture, name and illumination.
 * The angle-based factories convert their input to direction vectors and go through
 * fromCartesianCoordinates, which builds the object. They name the result afterwards, because the
 * generated text is read back from the finished object.
 */
#include <ov/measurement/BidirectionalSpotGeometry.h>

#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"

#include <typeinfo>

namespace ov::measurement {

BidirectionalSpotGeometry::BidirectionalSpotGeometry(geometry::SingleDirectionPtr light,
    geometry::SingleDirectionPtr view, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
    : BidirectionalGeometry(std::move(light), std::move(view))
    , SpotGeometry(std::move(aperture), name, std::move(illumination))
{
}

BidirectionalSpotGeometry::BidirectionalSpotGeometry(const ov::serialization::UnarchivingKey& key)
    : BidirectionalGeometry(key)
    , SpotGeometry(key)
{
}

ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>>
BidirectionalSpotGeometry::fromCartesianCoordinates(const Direction& light, const Direction& view,
    geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination)
{
    // An empty name is passed on as it is; only the two angle-based factories generate one.
    auto viewSource = ov::make_not_null_shared<geometry::SingleDirection>(view);
    auto lightSource = ov::make_not_null_shared<geometry::SingleDirection>(light);
    return ov::make_not_null_shared<BidirectionalSpotGeometry>(std::move(lightSource),
        std::move(viewSource), std::move(aperture), name, std::move(illumination));
}

ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>>
BidirectionalSpotGeometry::fromPolarCoordinates(double viewTheta, double viewPhi, double lightTheta,
    double lightPhi, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
{
    // The angles arrive view first, but fromCartesianCoordinates takes the light first, so the
    // pairs change places here. Both are plain doubles or Directions, and the compiler would not
    // notice a mix-up.
    auto result = fromCartesianCoordinates(geometry::directionFromPolarAngles(lightTheta, lightPhi),
        geometry::directionFromPolarAngles(viewTheta, viewPhi), std::move(aperture), name,
        std::move(illumination));
    if (result->getName().empty())
        result->setName(result->getPolarCoordinateString());
    return result;
}

ov::not_null<std::shared_ptr<BidirectionalSpotGeometry>>
BidirectionalSpotGeometry::fromThetaAspecularCoordinates(double theta, double aspecular,
    double azimuth, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
{
    Direction light;
    Direction view;
    // light and view are output arguments, filled here before they are used below.
    convertThetaAspecularToCartesian(theta, aspecular, azimuth, light, view);
    auto result
        = fromCartesianCoordinates(light, view, std::move(aperture), name, std::move(illumination));
    if (result->getName().empty())
        result->setName(result->getThetaAspecularCoordinateString());
    return result;
}

bool BidirectionalSpotGeometry::isKnownBy(const GeometryName& name) const
{
    // A name matches either as text, ignoring case, or through the test BidirectionalGeometry
    // makes on the parsed name.
    return Geometry::isKnownBy(name) || BidirectionalGeometry::isKnownBy(name);
}

geometry::SampleSourcePtr BidirectionalSpotGeometry::getEmitter() const
{
    // The qualified call is needed: a plain getEmitter() would find this override again and
    // recurse without end.
    return BidirectionalGeometry::getEmitter();
}

geometry::SampleSourcePtr BidirectionalSpotGeometry::getPickup() const
{
    return BidirectionalGeometry::getPickup();
}

bool BidirectionalSpotGeometry::isSameGeometry(const Geometry& other) const
{
    // The exact type is compared, so an object of a derived class is never equal, and the
    // static_cast below is valid.
    if (typeid(other) != typeid(BidirectionalSpotGeometry))
        return false;
    const auto& same = static_cast<const BidirectionalSpotGeometry&>(other);
    return hasSameIllumination(other) && hasSameDirections(same, false) && hasSameAperture(same);
}

ov::not_null<std::shared_ptr<Geometry>> BidirectionalSpotGeometry::clone() const
{
    return ov::make_not_null_shared<BidirectionalSpotGeometry>(*this);
}

} // namespace ov::measurement
