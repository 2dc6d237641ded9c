/*
 * Describes a gloss measurement, in which the view is the mirror image of the light direction
 * about the surface normal. Only the light is ever supplied: the factories reduce an angle or
 * polar coordinates to a light vector, and the constructor derives the view from it. The normal is
 * the z axis, so the gloss angle is the polar angle of the light. A geometry is found by its text,
 * by its directions or by a number that matches the gloss angle.
 */
#include <ov/measurement/GlossGeometry.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/GeometryName.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"

#include <cmath>
#include <typeinfo>

namespace ov::measurement {

namespace {

geometry::SingleDirectionPtr mirroredAboutNormal(const geometry::SingleDirection& light)
{
    const geometry::Direction normal { 0.0, 0.0, 1.0 };
    const geometry::Direction& l = light.getDirection();
    // Reflects l about the normal n as 2(l·n)n - l. For l = (0.6, 0, 0.8) the product is 0.8,
    // which gives (0, 0, 1.6) - l = (-0.6, 0, 0.8): x and y change sign and z stays.
    return ov::make_not_null_shared<geometry::SingleDirection>(2.0 * dot(l, normal) * normal - l);
}

std::wstring glossAngleText(double angle)
{
    return ov::formatText(L"%g\u00B0", angle);
}

} // namespace

// light is copied and not moved into the base, because the second argument dereferences it and the
// order in which arguments are evaluated is not fixed.
GlossGeometry::GlossGeometry(geometry::SingleDirectionPtr light, geometry::AperturePtr aperture,
    const std::wstring& name, Illumination illumination)
    : BidirectionalGeometry(light, mirroredAboutNormal(*light))
    , SpotGeometry(std::move(aperture), name, std::move(illumination))
{
}

GlossGeometry::GlossGeometry(const ov::serialization::UnarchivingKey& key)
    : BidirectionalGeometry(key)
    , SpotGeometry(key)
{
}

ov::not_null<std::shared_ptr<GlossGeometry>> GlossGeometry::fromGlossAngle(double angle,
    geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination)
{
    // A gloss angle alone leaves the azimuth open; it is set to 0.
    return fromPolarCoordinates(angle, 0.0, std::move(aperture), name, std::move(illumination));
}

ov::not_null<std::shared_ptr<GlossGeometry>> GlossGeometry::fromPolarCoordinates(double theta,
    double phi, geometry::AperturePtr aperture, const std::wstring& name, Illumination illumination)
{
    return fromCartesianCoordinates(geometry::directionFromPolarAngles(theta, phi),
        std::move(aperture), name, std::move(illumination));
}

ov::not_null<std::shared_ptr<GlossGeometry>> GlossGeometry::fromCartesianCoordinates(
    const Direction& light, geometry::AperturePtr aperture, const std::wstring& name,
    Illumination illumination)
{
    auto result = ov::make_not_null_shared<GlossGeometry>(
        ov::make_not_null_shared<geometry::SingleDirection>(light), std::move(aperture), name,
        std::move(illumination));
    // An empty name is replaced by the angle, so 60 degrees becomes "60°"; %g drops trailing
    // zeros.
    if (result->getName().empty())
        result->setName(glossAngleText(geometry::polarAngleDegrees(light)));
    return result;
}

double GlossGeometry::getGlossAngle() const
{
    return geometry::polarAngleDegrees(getLightDirection());
}

std::wstring GlossGeometry::getGlossAngleString() const
{
    return glossAngleText(getGlossAngle());
}

bool GlossGeometry::hasGlossAngle(double angle) const
{
    // For a unit vector, the z component is the cosine of its polar angle. The tolerance applies
    // to cosines and not to degrees, so the angle it allows is widest near the normal.
    return std::abs(getLightDirection()[2] - std::cos(geometry::degreesToRadians(angle)))
        <= 1.0 - geometry::cosineOfTenthDegree();
}

bool GlossGeometry::hasSpecularPickup(const Direction& direction) const
{
    // The absolute value also accepts the exactly opposite direction, so the sign of the vector
    // does not matter.
    return std::abs(dot(getViewDirection(), direction)) >= geometry::cosineOfTenthDegree();
}

bool GlossGeometry::isKnownBy(const GeometryName& name) const
{
    if (Geometry::isKnownBy(name) || BidirectionalGeometry::isKnownBy(name))
        return true;
    const std::optional<double>& angle = name.getLeadingNumber();
    // A name without a number yields an empty optional, which must be tested before it is
    // dereferenced.
    return angle && hasGlossAngle(*angle);
}

geometry::SampleSourcePtr GlossGeometry::getEmitter() const
{
    return BidirectionalGeometry::getEmitter();
}

geometry::SampleSourcePtr GlossGeometry::getPickup() const
{
    return BidirectionalGeometry::getPickup();
}

StandardGeometry GlossGeometry::getStandard() const
{
    return StandardGeometry(StandardGeometryBase::ASTM_D523_Gloss);
}

bool GlossGeometry::isSameGeometry(const Geometry& other) const
{
    // The exact type is required, so a BidirectionalSpotGeometry with the same directions is not
    // the same geometry.
    if (typeid(other) != typeid(GlossGeometry))
        return false;
    const auto& same = static_cast<const GlossGeometry&>(other);
    return hasSameIllumination(other) && hasSameDirections(same, false) && hasSameAperture(same);
}

ov::not_null<std::shared_ptr<Geometry>> GlossGeometry::clone() const
{
    return ov::make_not_null_shared<GlossGeometry>(*this);
}

} // namespace ov::measurement
