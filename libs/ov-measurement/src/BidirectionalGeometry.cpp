/*
 * Describes a measurement with one light and one view direction, and converts the pair to and from
 * two coordinate forms. The polar form holds four angles in radians, view before light. The
 * theta-aspecular form holds degrees: the light's tilt in the x-z plane, the view's angle from the
 * specular direction, and an azimuth around that direction. The two theta-aspecular conversions
 * share one sign convention, in which a zero azimuth reverses the sense of the aspecular angle, so
 * a change to one must be mirrored in the other.
 */
#include <ov/measurement/BidirectionalGeometry.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/GeometryName.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include "Angles.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace ov::measurement {

using geometry::degreesToRadians;
using geometry::radiansToDegrees;
using Direction = BidirectionalGeometry::Direction;

namespace {

// The light of the theta-aspecular form lies in the x-z plane, so this axis is perpendicular to
// both the light and its specular direction.
const Direction yAxis { 0.0, 1.0, 0.0 };

/// The pieces between the occurrences of `separator`, empty pieces kept.
std::vector<std::wstring> splitAtEvery(const std::wstring& text, const std::wstring& separator)
{
    // Kept empty pieces let callers reject stray separators by count: "45as45as" gives three
    // pieces, not two. The separator must not be empty, or start would not advance and the loop
    // would not end.
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::wstring::npos;
         found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<double> readNumber(const std::wstring& text)
{
    double value = 0.0;
    // A failed parse becomes an empty optional, so it cannot be confused with a parsed 0.
    if (!ov::parseNumber(text, value))
        return std::nullopt;
    return value;
}

/// Half a turn about the normal.
Direction turnedHalfwayAroundNormal(const Direction& d)
{
    return { -d[0], -d[1], d[2] };
}

/// The right-handed rotation about the normal by `degrees`.
Direction rotatedAroundNormal(const Direction& d, double degrees)
{
    const double angle = degreesToRadians(degrees);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return { c * d[0] - s * d[1], s * d[0] + c * d[1], d[2] };
}

/// Polar angle (clamped) and azimuth in [0, 2 pi) of a direction, radians.
std::array<double, 2> polarAnglesOf(const Direction& d)
{
    // Rounding can push d[2] slightly past 1, where acos would give NaN; the clamp prevents that.
    const double theta = std::acos(std::clamp(d[2], -1.0, 1.0));
    double phi = std::atan2(d[1], d[0]);
    if (phi < 0.0)
        phi += 2.0 * std::numbers::pi;
    return { theta, phi };
}

bool sameDirection(const Direction& a, const Direction& b)
{
    // Expects unit vectors; 1e-6 then corresponds to about 0.08 degrees.
    return std::abs(1.0 - dot(a, b)) < 1e-6;
}

} // namespace

// Both arguments have the same type, so the compiler does not notice a swap: light first, view
// second.
BidirectionalGeometry::BidirectionalGeometry(
    geometry::SingleDirectionPtr light, geometry::SingleDirectionPtr view)
    : m_light(std::move(light))
    , m_view(std::move(view))
{
}

BidirectionalGeometry::BidirectionalGeometry(const ov::serialization::UnarchivingKey& key)
    : m_light(ov::make_not_null_shared<geometry::SingleDirection>(key))
    , m_view(ov::make_not_null_shared<geometry::SingleDirection>(key))
{
}

BidirectionalGeometry::~BidirectionalGeometry() = default;

geometry::SampleSourcePtr BidirectionalGeometry::getEmitter() const
{
    return m_light;
}

geometry::SampleSourcePtr BidirectionalGeometry::getPickup() const
{
    return m_view;
}

Direction BidirectionalGeometry::getLightDirection() const
{
    return m_light->getDirection();
}

Direction BidirectionalGeometry::getViewDirection() const
{
    return m_view->getDirection();
}

std::array<double, 4> BidirectionalGeometry::getPolarCoordinates() const
{
    const auto view = polarAnglesOf(getViewDirection());
    const auto light = polarAnglesOf(getLightDirection());
    // The view's polar angle and azimuth come before the light's. Light at 45 degrees with azimuth
    // 0 and a view along the normal give {0, 0, 0.785398, 0}.
    return { view[0], view[1], light[0], light[1] };
}

std::wstring BidirectionalGeometry::getPolarCoordinateString() const
{
    const auto angles = getPolarCoordinates();
    return ov::formatText(L"%.6f, %.6f, %.6f, %.6f", angles[0], angles[1], angles[2], angles[3]);
}

std::array<double, 3> BidirectionalGeometry::getThetaAspecularCoordinates() const
{
    return getThetaAspecularCoordinates(getLightDirection(), getViewDirection());
}

std::wstring BidirectionalGeometry::getThetaAspecularCoordinateString() const
{
    const auto [theta, aspecular, azimuth] = getThetaAspecularCoordinates();
    std::wstring text = ov::formatText(L"%gas%g", theta, aspecular);
    // A negligible azimuth is left out, giving "45as45" rather than "45as45az0"; a view turned out
    // of the plane gives a text such as "45as30az90".
    if (std::abs(azimuth) > 1e-6)
        text += ov::formatText(L"az%g", azimuth);
    return text;
}

bool BidirectionalGeometry::hasSameDirections(
    const BidirectionalGeometry& other, bool allowReciprocal) const
{
    const Direction light = getLightDirection();
    const Direction view = getViewDirection();
    const Direction otherLight = other.getLightDirection();
    const Direction otherView = other.getViewDirection();
    if (sameDirection(otherView, view) && sameDirection(otherLight, light))
        return true;
    // The reciprocal case accepts the pair with light and view exchanged, and both must match
    // crosswise.
    return allowReciprocal && sameDirection(otherLight, view) && sameDirection(otherView, light);
}

bool BidirectionalGeometry::isCoplanar() const
{
    const Direction l = getLightDirection();
    const Direction v = getViewDirection();
    // This is the z component of the cross product, which vanishes when light, view and normal
    // share a plane. Light and view at 45 degrees with azimuths 0 and 90 give 0.5, so they are not
    // coplanar.
    return std::abs(l[0] * v[1] - v[0] * l[1]) < 1e-6;
}

bool BidirectionalGeometry::isParallel() const
{
    // The inner abs makes exactly opposite directions count as parallel too.
    return std::abs(1.0 - std::abs(dot(getLightDirection(), getViewDirection()))) < 1e-6;
}

bool BidirectionalGeometry::isForTransmission() const
{
    return dot(getLightDirection(), getViewDirection()) < 0.0;
}

bool BidirectionalGeometry::isKnownBy(const std::wstring& text) const
{
    return isKnownBy(GeometryName(text));
}

bool BidirectionalGeometry::isKnownBy(const GeometryName& name) const
{
    const auto& named = name.getDirections();
    if (!named)
        return false;
    // Larger cosines mean smaller angles, so each direction may be up to 0.1 degree from the named
    // one. Light is compared with light and view with view, with no exchange.
    const double threshold = geometry::cosineOfTenthDegree();
    return dot(getLightDirection(), named->light) >= threshold
        && dot(getViewDirection(), named->view) >= threshold;
}

bool BidirectionalGeometry::convertPolarCoordinateStringToCartesian(
    const std::wstring& text, Direction& light, Direction& view)
{
    const std::vector<std::wstring> tokens = ov::splitText(text, L",");
    if (tokens.size() != 4)
        return false;
    std::array<double, 4> angles {};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto angle = readNumber(tokens[i]);
        if (!angle)
            return false;
        angles[i] = *angle;
    }
    const auto direction = [](double theta, double phi) {
        return Direction { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
            std::cos(theta) };
    };
    // The angles are used as radians. The outputs are written after all four numbers have parsed,
    // so a failure leaves them unchanged.
    view = direction(angles[0], angles[1]);
    light = direction(angles[2], angles[3]);
    return true;
}

bool BidirectionalGeometry::convertThetaAspecularStringToCartesian(
    const std::wstring& text, Direction& light, Direction& view)
{
    const std::vector<std::wstring> thetaAndRest = splitAtEvery(text, L"as");
    if (thetaAndRest.size() != 2)
        return false;
    std::wstring thetaText = thetaAndRest[0];
    // front() must not be called on an empty text, which a text starting with "as" produces here.
    const bool reciprocal = !thetaText.empty() && thetaText.front() == L'r';
    if (reciprocal)
        thetaText.erase(0, 1);

    const std::vector<std::wstring> aspecularAndAzimuth = splitAtEvery(thetaAndRest[1], L"az");
    // One piece means no azimuth, which then counts as 0; two or more "az" are refused.
    if (aspecularAndAzimuth.size() != 1 && aspecularAndAzimuth.size() != 2)
        return false;
    const auto theta = readNumber(thetaText);
    const auto aspecular = readNumber(aspecularAndAzimuth[0]);
    const auto azimuth = aspecularAndAzimuth.size() == 2 ? readNumber(aspecularAndAzimuth[1]) : 0.0;
    if (!theta || !aspecular || !azimuth)
        return false;

    convertThetaAspecularToCartesian(*theta, *aspecular, *azimuth, light, view);
    // The leading "r" exchanges the roles: "45as45" is light at 45 degrees and view along the
    // normal, "r45as45" the reverse.
    if (reciprocal)
        std::swap(light, view);
    return true;
}

void BidirectionalGeometry::convertThetaAspecularToCartesian(
    double theta, double aspecular, double azimuth, Direction& light, Direction& view)
{
    // With an azimuth the view turns away from the specular direction; without
    // one, towards the light.
    if (!(azimuth == 0.0))
        aspecular = -aspecular;
    // The light is built for a positive tilt; the sign of theta is applied at the end by turning
    // both directions half a turn.
    const double t = degreesToRadians(std::abs(theta));
    light = Direction { std::sin(t), 0.0, std::cos(t) };
    const Direction specular { -std::sin(t), 0.0, std::cos(t) };
    const Direction towardsLight { -std::cos(t), 0.0, -std::sin(t) };
    // For theta 45 the axis towardsLight is (-0.7071, 0, -0.7071), pointing below the surface, so
    // a negative angle lifts the view from specular. Aspecular 45 without azimuth gives a = -45
    // degrees and the view (0, 0, 1).
    const double a = -degreesToRadians(aspecular);
    const double z = degreesToRadians(azimuth);
    const Direction turned
        = std::cos(a) * specular + std::sin(a) * (std::cos(z) * towardsLight + std::sin(z) * yAxis);
    // The axes are perpendicular unit vectors, so this removes rounding error; the zero test
    // avoids a division by zero.
    const double length = norm(turned);
    view = length != 0.0 ? turned * (1.0 / length) : turned;
    if (theta < 0.0) {
        light = turnedHalfwayAroundNormal(light);
        view = turnedHalfwayAroundNormal(view);
    }
}

std::array<double, 3> BidirectionalGeometry::getThetaAspecularCoordinates(
    Direction light, Direction view)
{
    // A light on the negative x side is turned to the positive side together with the view, which
    // keeps their relation. The fold is recorded as a negative theta below.
    const bool mirrored = light[0] < 0.0;
    if (mirrored) {
        light = turnedHalfwayAroundNormal(light);
        view = turnedHalfwayAroundNormal(view);
    }
    double theta = std::fmod(radiansToDegrees(std::acos(light[2])), 360.0);

    const Direction specular { -light[0], -light[1], light[2] };
    Direction towardsLight = cross(specular, yAxis);
    // The cross product is zero when the light lies along the y axis, and is then left unscaled.
    if (const double length = norm(towardsLight); length != 0.0)
        towardsLight = towardsLight * (1.0 / length);
    // The view in the frame of y axis, towardsLight and specular; the last component is the cosine
    // of the aspecular angle. For light at 45 degrees and a view along the normal it is (0,
    // -0.7071, 0.7071).
    Direction s { dot(yAxis, view), dot(towardsLight, view), dot(specular, view) };

    const double alpha
        = std::fmod(radiansToDegrees(std::atan2(dot(towardsLight, view), dot(yAxis, view))), 360.0);
    // Brings the azimuth into [0, 180): alpha 180 gives -90, then 90. The half-plane lost this way
    // survives as the sign of the aspecular angle.
    double azimuth = std::fmod(90.0 - alpha, 180.0);
    if (azimuth < 0.0)
        azimuth += 180.0;

    // Azimuths next to 0 and 180 describe the same plane, so both become 0. Negating the in-plane
    // part matches the reversed sense without azimuth: (0, -0.7071, 0.7071) becomes (0, 0.7071,
    // 0.7071), hence aspecular +45.
    if (std::abs(azimuth) < 0.01 || std::abs(azimuth - 180.0) < 0.01) {
        azimuth = 0.0;
        s = Direction { -s[0], -s[1], s[2] };
    } else {
        // In this frame the third axis is specular, so the turn is about the specular direction.
        // It moves the in-plane part onto the second axis, whose sign is read below.
        s = rotatedAroundNormal(s, azimuth);
    }

    double aspecular = std::fmod(radiansToDegrees(std::acos(s[2])), 360.0);
    if (s[1] < 0.0)
        aspecular = -aspecular;
    if (mirrored)
        theta = -theta;
    return { theta, aspecular, azimuth };
}

} // namespace ov::measurement
