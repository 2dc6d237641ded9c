/*
 * Models a spot measurement with diffuse light from one hemisphere and a single viewing direction.
 * The factories build the two parts, an IdealDiffuseIllumination as emitter and a SingleDirection
 * as pickup, and the queries read their answers back from these parts instead of from separate
 * flags. The emitter's hemisphere tells reflectance (Upper) from transmission (Lower), and its
 * excluded directions tell specular excluded from included. The factories that take a view angle
 * turn it into a direction and a name and hand both to the factories that take a direction.
 */
#include <ov/measurement/SphereGeometry.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/GeometryName.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"
#include "CaseInsensitiveText.h"

#include <optional>

namespace ov::measurement {

using geometry::IdealDiffuseIllumination;
using geometry::SingleDirection;

namespace {

// Tilts the z axis towards +x by the angle: 0 gives (0, 0, 1), and 90 gives (1, 0, 0) up to
// rounding. The result has unit length.
geometry::Direction directionInXZPlane(double angleDegrees)
{
    const double t = geometry::degreesToRadians(angleDegrees);
    return { std::sin(t), 0.0, std::cos(t) };
}

} // namespace

SphereGeometry::SphereGeometry(geometry::IdealDiffuseIlluminationPtr emitter,
    geometry::SingleDirectionPtr pickup, geometry::AperturePtr aperture, const std::wstring& name,
    const Illumination& illumination)
    : SpotGeometry(std::move(aperture), name, illumination)
    , m_pickup(std::move(pickup))
    , m_emitter(std::move(emitter))
{
}

// Pickup and emitter start as blank objects made with the same key, so both pointers have a target
// before any data is read.
SphereGeometry::SphereGeometry(const ov::serialization::UnarchivingKey& key)
    : SpotGeometry(key)
    , m_pickup(ov::make_not_null_shared<SingleDirection>(key))
    , m_emitter(ov::make_not_null_shared<IdealDiffuseIllumination>(key))
{
}

ov::not_null<std::shared_ptr<SphereGeometry>> SphereGeometry::createForReflectance(
    const Direction& viewDirection, geometry::AperturePtr aperture, const std::wstring& baseName,
    double specularExcludedConeApexAngle, const Illumination& illumination)
{
    std::optional<IdealDiffuseIllumination::DirectionCone> cone;
    // An angle of zero or less leaves the cone empty, which means specular included. Otherwise the
    // cone's axis is the view direction mirrored about the z axis: a view at 8 degrees, about
    // (0.139, 0, 0.990), gives (-0.139, 0, 0.990), the direction from which a mirror would reflect
    // light into the pickup.
    if (specularExcludedConeApexAngle > 0.0)
        cone.emplace(Direction { -viewDirection[0], -viewDirection[1], viewDirection[2] },
            specularExcludedConeApexAngle);
    // The suffix follows the cone, so baseName must come without one: "d/8" becomes "d/8/spex" or
    // "d/8/spin". isKnownBy relies on these endings.
    const std::wstring name = baseName + (cone ? L"/spex" : L"/spin");
    auto pickup = ov::make_not_null_shared<SingleDirection>(viewDirection);
    auto emitter
        = ov::make_not_null_shared<IdealDiffuseIllumination>(IdealDiffuseIllumination::Upper, cone);
    return ov::make_not_null_shared<SphereGeometry>(
        std::move(emitter), std::move(pickup), std::move(aperture), name, illumination);
}

ov::not_null<std::shared_ptr<SphereGeometry>> SphereGeometry::createForReflectance(double viewAngle,
    geometry::AperturePtr aperture, double specularExcludedConeApexAngle,
    const Illumination& illumination)
{
    return createForReflectance(directionInXZPlane(viewAngle), std::move(aperture),
        ov::formatText(L"d/%d", viewAngle), specularExcludedConeApexAngle, illumination);
}

ov::not_null<std::shared_ptr<SphereGeometry>> SphereGeometry::createForTransmission(
    const Direction& viewDirection, geometry::AperturePtr aperture, const std::wstring& name,
    const Illumination& illumination)
{
    auto pickup = ov::make_not_null_shared<SingleDirection>(viewDirection);
    // The Lower hemisphere is what isForTransmission tests later. No cone is passed, and the name
    // gets no specular suffix.
    auto emitter
        = ov::make_not_null_shared<IdealDiffuseIllumination>(IdealDiffuseIllumination::Lower);
    return ov::make_not_null_shared<SphereGeometry>(
        std::move(emitter), std::move(pickup), std::move(aperture), name, illumination);
}

ov::not_null<std::shared_ptr<SphereGeometry>> SphereGeometry::createForTransmission(
    double viewAngle, geometry::AperturePtr aperture, const Illumination& illumination)
{
    return createForTransmission(directionInXZPlane(viewAngle), std::move(aperture),
        ov::formatText(L"transl/%d", viewAngle), illumination);
}

double SphereGeometry::getSpecularExcludedConeApexAngle() const
{
    return m_emitter->getExcludedDirectionCone().getApexAngle();
}

SphereGeometry::Direction SphereGeometry::getViewDirection() const
{
    return m_pickup->getDirection();
}

bool SphereGeometry::isForTransmission() const
{
    return m_emitter->getHemisphere() == IdealDiffuseIllumination::Lower;
}

bool SphereGeometry::isSpecularExcluded() const
{
    return m_emitter->hasExcludedDirections();
}

bool SphereGeometry::isSpecularIncluded() const
{
    return !isSpecularExcluded();
}

bool SphereGeometry::isKnownBy(const GeometryName& geometryName) const
{
    if (Geometry::isKnownBy(geometryName))
        return true;
    const std::wstring& text = geometryName.getText();
    // The name is the text followed by one of the specular suffixes.
    const std::wstring name = getName();
    // The requested text has to be the beginning of this name, so "d/8" can match "d/8/spex" but
    // not the reverse. The check also keeps the substr below within range.
    if (!detail::startsWithIgnoringCase(name, text))
        return false;
    // The view points into the local name, which therefore has to live until the loop ends.
    const std::wstring_view rest = std::wstring_view(name).substr(text.size());
    for (const wchar_t* suffix : { L"/spex", L"/spin", L"/sce", L"/sci" })
        if (detail::equalsIgnoringCase(rest, suffix))
            return true;
    return false;
}

geometry::SampleSourcePtr SphereGeometry::getEmitter() const
{
    return m_emitter;
}

geometry::SampleSourcePtr SphereGeometry::getPickup() const
{
    return m_pickup;
}

// For unit directions the tolerance on the cosine lets the views differ by about 0.08 degrees.
// Names are not compared here, and the excluded cone counts only as present or absent, not by its
// apex angle.
bool SphereGeometry::isSameGeometry(const Geometry& other) const
{
    const auto* sphere = dynamic_cast<const SphereGeometry*>(&other);
    return sphere && hasSameIllumination(other) && hasSameAperture(*sphere)
        && std::abs(1.0 - dot(getViewDirection(), sphere->getViewDirection())) < 1e-6
        && isForTransmission() == sphere->isForTransmission()
        && isSpecularExcluded() == sphere->isSpecularExcluded();
}

ov::not_null<std::shared_ptr<Geometry>> SphereGeometry::clone() const
{
    return ov::make_not_null_shared<SphereGeometry>(*this);
}

} // namespace ov::measurement
