/*
 * Parses a geometry name once, on construction, into each reading that a lookup may need:
 * directions, annular angles and a number.
 */
#include <ov/measurement/GeometryName.h>

#include <ov/base/NumberText.h>
#include <ov/measurement/AnnularGeometry.h>
#include <ov/measurement/BidirectionalGeometry.h>

namespace ov::measurement {

namespace {

std::optional<GeometryName::Directions> directionsNamedBy(const std::wstring& text)
{
    GeometryName::Directions directions;
    // The polar form is tried only when the theta-aspecular form does not fit.
    if (BidirectionalGeometry::convertThetaAspecularStringToCartesian(
            text, directions.light, directions.view)
        || BidirectionalGeometry::convertPolarCoordinateStringToCartesian(
            text, directions.light, directions.view))
        return directions;
    return std::nullopt;
}

} // namespace

// The other members are parsed from m_text, since text has been moved from; m_text must therefore
// be declared before them.
GeometryName::GeometryName(std::wstring text)
    : m_text(std::move(text))
    , m_directions(directionsNamedBy(m_text))
    , m_annularAngles(AnnularGeometry::convertStringToAngles(m_text))
    , m_leadingNumber(ov::parseOptionalNumber<double>(m_text))
{
}

} // namespace ov::measurement
