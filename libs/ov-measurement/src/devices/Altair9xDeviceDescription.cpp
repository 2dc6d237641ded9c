/*
 * Describes a family of multi-angle spot instruments whose geometry sets are derived from tables
 * of angles. Rows become named geometries; the smaller sets are made by dropping geometries from
 * the 45 degree table by name, the larger ones by joining tables. The base constructor picks the
 * set by instrument type and takes the preview geometry from it. The derived classes choose a
 * default type, except the last, which installs its own extended set.
 */
#include <ov/measurement/devices/Altair9xDeviceDescription.h>

#include "devices/ModelNameMatching.h"

#include <ov/base/NumberText.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>

#include <cmath>
#include <locale>
#include <span>

template class ov::SmartEnum<ov::measurement::Altair9xInstrumentTypeBase>;

namespace ov::measurement {

namespace {

using Altair9xType = Altair9xInstrumentTypeBase;

/// One geometry of the family: illumination angle, aspecular angle and
/// azimuth in degrees.
struct ThetaAspecularRow {
    double theta;
    double aspecular;
    double azimuth;
};

// Six rows lie in the plane of incidence and four have an azimuth, in pairs of opposite sign. The
// row order becomes the geometry order, and the sets for the smaller models are cut from this
// table, so a new row can reach them as well.
constexpr ThetaAspecularRow theta45Rows[] = {
    { 45, -15, 0 },
    { 45, 15, 0 },
    { 45, 25, 0 },
    { 45, 45, 0 },
    { 45, 75, 0 },
    { 45, 110, 0 },
    { 45, 25, 90 },
    { 45, 25, -90 },
    { 45, 60, 125.3 },
    { 45, 60, -125.3 },
};

// Used only in the sets that also measure with illumination at 15 degrees; the smaller models
// never see these rows.
constexpr ThetaAspecularRow theta15Rows[] = {
    { 15, -15, 0 },
    { 15, 15, 0 },
    { 15, -45, 0 },
    { 15, 45, 0 },
    { 15, 80, 0 },
    { 15, 38.3, 43 },
    { 15, 38.3, -43 },
    { 15, 46.9, 104.5 },
    { 15, 46.9, -104.5 },
};

// Added only by the class for unofficial geometries, on top of the full Altair98 set.
constexpr ThetaAspecularRow unofficialRows[] = {
    { 45, 0, 0 },
    { 15, -30, 0 },
    { 15, -5, 0 },
};

// A diameter, while DiscAperture is given half of it, 3.0 mm, wherever one is created here.
constexpr double apertureDiameterMM = 6.0;

/// A whole number without a decimal point ("-15", "0"), anything else with
/// one decimal ("38.3", "-125.3").
std::wstring formatAngle(double angle)
{
    // The remainder keeps the sign of the angle, hence the absolute value: -125.3 leaves about
    // -0.3 and gets a decimal, -15 leaves 0 and does not. The tolerance absorbs small rounding
    // errors above a whole number.
    if (std::abs(std::fmod(angle, 1.0)) < 0.01)
        return ov::formatText(L"%d", angle);
    return ov::formatText(L"%.1f", angle);
}

std::wstring makeGeometryName(const ThetaAspecularRow& row)
{
    // { 45, 60, -125.3 } becomes "45as60az-125.3" and { 45, -15, 0 } becomes "45as-15". The set
    // filters and the preview lookup compare these texts, so the format cannot change without
    // them.
    if (row.azimuth != 0.0) // NaN too
        return ov::formatText(
            L"%das%saz%s", row.theta, formatAngle(row.aspecular), formatAngle(row.azimuth));
    return ov::formatText(L"%das%s", row.theta, formatAngle(row.aspecular));
}

using GeometryList = FixedGeometryDeviceDescription::GeometryList;

/// The geometries of the rows, in row order, all through one new aperture.
GeometryList makeThetaAspecularGeometries(
    double diameterMM, std::span<const ThetaAspecularRow> rows)
{
    const geometry::AperturePtr aperture
        = ov::make_not_null_shared<geometry::DiscAperture>(diameterMM * 0.5, std::wstring());
    // Every geometry of the family gets the same illumination condition.
    const StandardIllumination illumination(StandardIllumination::M0_Incandescent);
    GeometryList geometries;
    for (const ThetaAspecularRow& row : rows)
        geometries.emplace_back(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            row.theta, row.aspecular, row.azimuth, aperture, makeGeometryName(row), illumination));
    return geometries;
}

GeometryList joined(GeometryList first, const GeometryList& second)
{
    // The elements of the second list follow those of the first; the first is taken by value and
    // reused as the result.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Removes the geometries for whose name the predicate returns true. The others keep their order.
template <typename Drop> GeometryList without(GeometryList geometries, Drop&& drop)
{
    std::erase_if(
        geometries, [&drop](const GeometryPtr& geometry) { return drop(geometry->getName()); });
    return geometries;
}

GeometryList makeSet96()
{
    // Only names with an azimuth part contain "az", so the four out-of-plane geometries go and six
    // remain: -15, 15, 25, 45, 75 and 110 degrees.
    return without(makeThetaAspecularGeometries(apertureDiameterMM, theta45Rows),
        [](const std::wstring& name) {
            return boost::algorithm::icontains(name, L"az", std::locale());
        });
}

GeometryList makeSet94()
{
    // Five angles remain, from 15 to 110 degrees.
    return without(makeSet96(), [](const std::wstring& name) { return name == L"45as-15"; });
}

GeometryList makeSet91()
{
    // Builds on the set of five and leaves 25, 45 and 75 degrees. The sets depend on each other,
    // so a change to the 96 set carries through to here.
    return without(makeSet94(),
        [](const std::wstring& name) { return name == L"45as15" || name == L"45as110"; });
}

GeometryList makeSet98()
{
    // All 19 geometries, 10 at 45 degrees and 9 at 15 degrees. Nothing is filtered, so the
    // out-of-plane ones are included.
    return joined(makeThetaAspecularGeometries(apertureDiameterMM, theta45Rows),
        makeThetaAspecularGeometries(apertureDiameterMM, theta15Rows));
}

GeometryList makeUnofficialSet()
{
    // 22 geometries: the 19 of the Altair98 followed by the three extra rows.
    return joined(makeSet98(), makeThetaAspecularGeometries(apertureDiameterMM, unofficialRows));
}

/// The geometry set of a type; nothing for a type whose set is not known.
std::optional<GeometryList> makeGeometrySet(const Altair9xInstrumentType& type)
{
    // Brand and OEM variants share the set of the model they are based on.
    switch (type.value()) {
    case Altair9xType::Altair91:
    case Altair9xType::Altair91_B:
    case Altair9xType::Altair91_OEM:
        return makeSet91();
    case Altair9xType::Altair94:
    case Altair9xType::Tureis94:
    case Altair9xType::Markeb94:
        return makeSet94();
    case Altair9xType::Altair96:
    case Altair9xType::Tureis96:
        return makeSet96();
    case Altair9xType::Altair98:
    case Altair9xType::Tureis98:
        return makeSet98();
    default:
        // "Altair92" has a model name, but which geometries it measures is
        // not known: like an unidentified instrument it gets none.
        return std::nullopt;
    }
}

// Every set built here contains this name, including the smallest one with three angles.
const wchar_t* const altair9xPreviewGeometryName = L"45as45";

} // namespace

Altair9xDeviceDescription::Altair9xDeviceDescription(
    const Altair9xInstrumentType& type, const std::wstring& serialNumber)
    : MultiAngleDeviceDescription(L"Orvane", getModelName(type), serialNumber)
{
    // For a type without a set neither geometries nor a preview are assigned here. Otherwise the
    // geometries must be set first, because the preview is looked up among them.
    if (auto geometries = makeGeometrySet(type)) {
        setGeometries(std::move(*geometries));
        setPreviewGeometry(
            FixedGeometryDeviceDescription::getGeometry(std::wstring(altair9xPreviewGeometryName)));
    }
}

// For unarchiving: no set is chosen by type, and neither geometries nor a preview are assigned
// here.
Altair9xDeviceDescription::Altair9xDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : MultiAngleDeviceDescription(key)
{
}

Altair9xDeviceDescription::~Altair9xDeviceDescription() = default;

GeometryPtr Altair9xDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // Conversion to the typed pointer selects the overload below instead of calling this one
    // again.
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

Altair9xDeviceDescription::SpotGeometryPtr Altair9xDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> Altair9xDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    // The same radius as in the geometry sets, whatever name is asked for.
    return std::make_shared<geometry::DiscAperture>(apertureDiameterMM * 0.5, L"");
}

std::wstring Altair9xDeviceDescription::getModelName(const Altair9xInstrumentType& type)
{
    // Variants report the name of the model they are based on, so the original type cannot be
    // recovered from this text. Altair92 has a name here although it has no geometry set.
    switch (type.value()) {
    case Altair9xType::Altair91:
    case Altair9xType::Altair91_B:
    case Altair9xType::Altair91_OEM:
        return L"Altair91";
    case Altair9xType::Altair92:
        return L"Altair92";
    case Altair9xType::Altair94:
    case Altair9xType::Tureis94:
    case Altair9xType::Markeb94:
        return L"Altair94";
    case Altair9xType::Altair96:
    case Altair9xType::Tureis96:
        return L"Altair96";
    case Altair9xType::Altair98:
    case Altair9xType::Tureis98:
        return L"Altair98";
    default:
        return L"Unidentified Altair9x";
    }
}

std::optional<Altair9xInstrumentType> Altair9xDeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // A plus sign in the model text is compared as an underscore: "Altair91+B" is searched as
    // "Altair91_B".
    const std::wstring prepared = boost::algorithm::replace_all_copy(modelText, L"+", L"_");
    // The type text may stand anywhere in the model text. Longer type texts are tried first, since
    // a shorter one can be part of a longer one and would otherwise hide the variant.
    return detail::findKnownValueLongestFirst<Altair9xInstrumentType>(
        [&prepared](const std::wstring& typeText) {
            return prepared.find(typeText) != std::wstring::npos;
        });
}

// Uses the plain Altair91 type, which leads to the set of three angles.
Altair91DeviceDescription::Altair91DeviceDescription(const std::wstring& serialNumber)
    : Altair91DeviceDescription(Altair9xInstrumentType(Altair9xType::Altair91), serialNumber)
{
}

// Takes a variant of the model, such as the OEM type. Geometries and model name follow the type
// passed in, not the class.
Altair91DeviceDescription::Altair91DeviceDescription(
    const Altair9xInstrumentType& type, const std::wstring& serialNumber)
    : Altair9xDeviceDescription(type, serialNumber)
{
}

Altair91DeviceDescription::Altair91DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : Altair9xDeviceDescription(key)
{
}

Altair91DeviceDescription::~Altair91DeviceDescription() = default;

// Defaults to the plain type with five angles; the constructor below accepts the branded variants.
Altair94DeviceDescription::Altair94DeviceDescription(const std::wstring& serialNumber)
    : Altair94DeviceDescription(Altair9xInstrumentType(Altair9xType::Altair94), serialNumber)
{
}

Altair94DeviceDescription::Altair94DeviceDescription(
    const Altair9xInstrumentType& type, const std::wstring& serialNumber)
    : Altair9xDeviceDescription(type, serialNumber)
{
}

Altair94DeviceDescription::Altair94DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : Altair9xDeviceDescription(key)
{
}

Altair94DeviceDescription::~Altair94DeviceDescription() = default;

// Defaults to the type with six angles, all in the plane of incidence.
Altair96DeviceDescription::Altair96DeviceDescription(const std::wstring& serialNumber)
    : Altair96DeviceDescription(Altair9xInstrumentType(Altair9xType::Altair96), serialNumber)
{
}

Altair96DeviceDescription::Altair96DeviceDescription(
    const Altair9xInstrumentType& type, const std::wstring& serialNumber)
    : Altair9xDeviceDescription(type, serialNumber)
{
}

Altair96DeviceDescription::Altair96DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : Altair9xDeviceDescription(key)
{
}

Altair96DeviceDescription::~Altair96DeviceDescription() = default;

// Defaults to the type with all 19 official geometries, the out-of-plane ones included.
Altair98DeviceDescription::Altair98DeviceDescription(const std::wstring& serialNumber)
    : Altair98DeviceDescription(Altair9xInstrumentType(Altair9xType::Altair98), serialNumber)
{
}

Altair98DeviceDescription::Altair98DeviceDescription(
    const Altair9xInstrumentType& type, const std::wstring& serialNumber)
    : Altair9xDeviceDescription(type, serialNumber)
{
}

Altair98DeviceDescription::Altair98DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : Altair9xDeviceDescription(key)
{
}

Altair98DeviceDescription::~Altair98DeviceDescription() = default;

Altair98UnofficialGeometriesDeviceDescription::Altair98UnofficialGeometriesDeviceDescription(
    const std::wstring& serialNumber)
    : Altair9xDeviceDescription(
        Altair9xInstrumentType(std::wstring(L"Altair98 w/ unofficial geometries")), serialNumber)
{
    // Runs after the base constructor, so the extended set does not depend on makeGeometrySet
    // knowing this type. The preview is looked up afterwards, in the new set.
    setGeometries(makeUnofficialSet());
    setPreviewGeometry(
        FixedGeometryDeviceDescription::getGeometry(std::wstring(altair9xPreviewGeometryName)));
}

Altair98UnofficialGeometriesDeviceDescription::Altair98UnofficialGeometriesDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : Altair9xDeviceDescription(key)
{
}

Altair98UnofficialGeometriesDeviceDescription::~Altair98UnofficialGeometriesDeviceDescription()
    = default;

} // namespace ov::measurement
