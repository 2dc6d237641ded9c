/*
 * Describes a measurement lit by a ring and viewed from one direction. The ring's inclination and
 * the view's polar angle, both in degrees, feed the angle text and the match against a name, while
 * the comparison of two geometries uses the full view direction. Ring and view are set at
 * construction, and the emitter and pickup getters hand out those same shared objects.
 */
#include <ov/measurement/AnnularGeometry.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/GeometryName.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"

#include <cmath>

namespace ov::measurement {

namespace {

// Angles that a text names, and the ring's inclination, agree within this.
constexpr double angleToleranceDegrees = 0.1;

} // namespace

AnnularGeometry::AnnularGeometry(
    IdealAnnularIlluminationPtr ring, geometry::SingleDirectionPtr view)
    : m_ring(std::move(ring))
    , m_view(std::move(view))
{
}

AnnularGeometry::AnnularGeometry(const ov::serialization::UnarchivingKey& key)
    : m_ring(ov::make_not_null_shared<geometry::IdealAnnularIllumination>(key))
    , m_view(ov::make_not_null_shared<geometry::SingleDirection>(key))
{
}

AnnularGeometry::~AnnularGeometry() = default;

geometry::SampleSourcePtr AnnularGeometry::getEmitter() const
{
    return m_ring;
}

geometry::SampleSourcePtr AnnularGeometry::getPickup() const
{
    return m_view;
}

double AnnularGeometry::getLightAngle() const
{
    return m_ring->getInclination();
}

double AnnularGeometry::getViewAngle() const
{
    return geometry::polarAngleDegrees(m_view->getDirection());
}

geometry::Direction AnnularGeometry::getViewDirection() const
{
    return m_view->getDirection();
}

std::wstring AnnularGeometry::getAngleString() const
{
    return ov::formatText(L"%g°/%g°", getLightAngle(), getViewAngle());
}

std::optional<std::pair<double, double>> AnnularGeometry::convertStringToAngles(
    const std::wstring& text)
{
    // The light angle comes first: "45/0" gives {45, 0}. Any other number of parts, or a part that
    // does not parse, gives an empty result.
    const std::vector<std::wstring> tokens = ov::splitText(text, L"/");
    if (tokens.size() != 2)
        return std::nullopt;
    const std::optional<double> lightAngle = ov::parseOptionalNumber<double>(tokens[0]);
    const std::optional<double> viewAngle = ov::parseOptionalNumber<double>(tokens[1]);
    if (!lightAngle || !viewAngle)
        return std::nullopt;
    return std::pair { *lightAngle, *viewAngle };
}

bool AnnularGeometry::hasSameDirections(const AnnularGeometry& other) const
{
    // For unit vectors, 1e-6 allows about 0.08 degrees between the views. Azimuth counts here:
    // views at 45 degrees with azimuths 0 and 90 have a dot product of 0.5 and so differ.
    return std::abs(1.0 - dot(other.getViewDirection(), getViewDirection())) < 1e-6
        && std::abs(getLightAngle() - other.getLightAngle()) < angleToleranceDegrees;
}

bool AnnularGeometry::isKnownBy(const std::wstring& text) const
{
    return isKnownBy(GeometryName(text));
}

bool AnnularGeometry::isKnownBy(const GeometryName& name) const
{
    // The name may hold no annular angles, so this is tested before they are read. The view is
    // matched by polar angle alone, whatever its azimuth.
    const auto& angles = name.getAnnularAngles();
    return angles && std::abs(getLightAngle() - angles->first) < angleToleranceDegrees
        && std::abs(getViewAngle() - angles->second) < angleToleranceDegrees;
}

bool AnnularGeometry::isRotationalSymmetric() const
{
    // A tilted view singles out one azimuth of the ring, so the view must lie along the normal,
    // within 5e-5 degrees.
    return std::abs(getViewAngle()) < 5e-5;
}

} // namespace ov::measurement
