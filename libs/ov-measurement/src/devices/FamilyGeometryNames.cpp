/*
 * Turns theta-aspecular names into spot and image geometries that carry the name they were read
 * from and the family illumination. Both makers first have the name read into light and view
 * directions, which throws for an unreadable name, and then pass these directions to the matching
 * bidirectional factory. The name kind affects the error text and not how a name is read.
 */
#include "devices/FamilyGeometryNames.h"

#include <ov/base/StringConversion.h>
#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <stdexcept>

namespace ov::measurement::detail {

namespace {

const char* errorPrefix(GeometryNameKind kind)
{
    switch (kind) {
    case GeometryNameKind::Spectral:
        return "unknown spectral geometry name ";
    case GeometryNameKind::Trichromatic:
        return "unknown trichromatic geometry name ";
    case GeometryNameKind::Image:
        // Leaves the switch for the final return, which thereby also serves a value outside the
        // enumerators and gives every path a result.
        break;
    }
    return "unknown image geometry name ";
}

} // namespace

StandardIllumination familyIllumination()
{
    return StandardIllumination(StandardIllumination::M0_Incandescent);
}

void throwUnknownGeometryName(GeometryNameKind kind, const std::wstring& name)
{
    throw MeasurementErrorOf<std::runtime_error>(
        std::string(errorPrefix(kind)) + "\"" + ov::wstring_to_latin1_strict(name) + "\"");
}

LightAndView readThetaAspecularName(GeometryNameKind kind, const std::wstring& name)
{
    LightAndView directions;
    // The two directions are filled in through output parameters and are handed on only after the
    // conversion has reported success.
    if (!BidirectionalGeometry::convertThetaAspecularStringToCartesian(
            name, directions.light, directions.view))
        throwUnknownGeometryName(kind, name);
    return directions;
}

ov::not_null<std::shared_ptr<const SpotGeometry>> makeNamedSpotGeometry(
    GeometryNameKind kind, const std::wstring& name, double apertureRadiusMM)
{
    // Reading comes first, so a bad name throws before an aperture is made. The disc takes the
    // radius as given, without the halving that table apertures need: 3.0 here means a 6 mm disc.
    const LightAndView directions = readThetaAspecularName(kind, name);
    return BidirectionalSpotGeometry::fromCartesianCoordinates(directions.light, directions.view,
        ov::make_not_null_shared<geometry::DiscAperture>(apertureRadiusMM, std::wstring()), name,
        familyIllumination());
}

ov::not_null<std::shared_ptr<const ImageGeometry>> makeNamedImageGeometry(const std::wstring& name,
    const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM)
{
    const LightAndView directions = readThetaAspecularName(GeometryNameKind::Image, name);
    return BidirectionalImageGeometry::fromCartesianCoordinates(
        sizePixel, sizeMM, directions.light, directions.view, name, familyIllumination());
}

} // namespace ov::measurement::detail
