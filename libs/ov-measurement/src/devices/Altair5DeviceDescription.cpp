/*
 * Describes a family of multi-angle spot instruments sold under many brands. The numeric value of
 * the instrument type drives everything: it indexes the manufacturer table and, by comparison with
 * two boundary values, picks one of three geometry name lists. The constructor turns each name
 * into a spectral geometry and makes the one at 45 degrees the preview. The order of the enum
 * values is therefore part of the logic here.
 */
#include <ov/measurement/devices/Altair5DeviceDescription.h>

#include "devices/FamilyGeometryLookup.h"
#include "devices/FamilyGeometryNames.h"
#include "devices/TypeCodeMatching.h"

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <array>

template class ov::SmartEnum<ov::measurement::Altair5InstrumentTypeBase>;

namespace ov::measurement {

namespace {

using Altair5Type = Altair5InstrumentTypeBase;

// Used for the created geometries and for the default aperture, so that both agree.
constexpr double altair5ApertureRadiusMM = 6.0;

/// By value; the last entry also serves an unset or unknown type.
constexpr std::array<const wchar_t*, Altair5InstrumentType::knownValueCount + 1> manufacturers = {
    L"Ralvek",
    L"Wenmor Paint",
    L"Sevrin Paint",
    L"Drumvex",
    L"Pelvor",
    L"KESTAN",
    L"VoRa",
    L"Grisel",
    L"Falmont Paint",
    L"Orbeni",
    L"Orvane",
    L"Yenvar",
    L"Zantor",
    L"Orvane",
    L"TEVK",
    L"Yenvar",
    L"Murvoline",
    L"Pelvor",
    L"Solvik",
    L"Tarnolex",
    L"Ebrel Paint",
    L"Vanjo",
    L"Brumani",
    L"Orvane",
    L"Orvane",
    L"QXJ",
    L"Ansleto",
    L"Orvane",
    L"Irvo",
    L"Unknown",
    L"Unknown",
};

const std::vector<std::string>& altair3NarrowNames()
{
    // All three lists contain "r45as45", which the constructor relies on for the preview geometry.
    static const std::vector<std::string> names = { "r45as25", "r45as45", "r45as75" };
    return names;
}

const std::vector<std::string>& altair3WideNames()
{
    static const std::vector<std::string> names = { "r45as15", "r45as45", "r45as110" };
    return names;
}

const std::vector<std::string>& altair5Names()
{
    static const std::vector<std::string> names
        = { "r45as15", "r45as25", "r45as45", "r45as75", "r45as110" };
    return names;
}

const std::vector<std::string>& altair5GeometryNamesOf(const Altair5InstrumentType& type)
{
    const auto value = type.value();
    // The comparisons need the enum values sorted: narrow Altair-3 types up to SR3N_OV, then wide
    // ones up to SR3W_OV, then the rest. A type added in the wrong range would get the wrong
    // angles. Unknown types lie above both limits and get the five Altair-5 names.
    if (value <= Altair5Type::SR3N_OV)
        return altair3NarrowNames();
    if (value <= Altair5Type::SR3W_OV)
        return altair3WideNames();
    return altair5Names();
}

} // namespace

// Delegates so that the name list is chosen once and serves both the model name, which needs its
// length, and the geometry loop.
Altair5DeviceDescription::Altair5DeviceDescription(
    Altair5InstrumentType type, const std::wstring& serialNumber)
    : Altair5DeviceDescription(type, altair5GeometryNamesOf(type), serialNumber)
{
}

// The type value is used directly as an index into the manufacturer table, so the table must
// follow the enum order, including its extra last entry.
Altair5DeviceDescription::Altair5DeviceDescription(Altair5InstrumentType type,
    const std::vector<std::string>& geometryNames, const std::wstring& serialNumber)
    : MultiAngleDeviceDescription(
        manufacturers[type.value()], getModelName(type, geometryNames.size()), serialNumber)
    , m_instrumentType(type)
{
    for (const std::string& name : geometryNames)
        emplaceGeometry(createSpectralGeometryFromName(ov::latin1_to_wstring(name)));
    // Must come after the loop, since the preview is looked up among the geometries just added.
    setPreviewGeometry(FixedGeometryDeviceDescription::getGeometry(std::wstring(L"r45as45")));
}

Altair5DeviceDescription::Altair5DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : MultiAngleDeviceDescription(key)
{
}

Altair5DeviceDescription::~Altair5DeviceDescription() = default;

// The key parameter restricts this to unarchiving code. Only the type member changes;
// manufacturer, model name and geometries stay as they are.
void Altair5DeviceDescription::setInstrumentType(
    const Altair5InstrumentType& type, const ov::serialization::UnarchivingKey&)
{
    m_instrumentType = type;
}

std::shared_ptr<const SpotGeometry> Altair5DeviceDescription::getSpectralGeometry(
    const std::wstring& name) const
{
    // All geometries of this family are spectral, so no filter by name list is needed.
    return detail::findNamedGeometry<SpotGeometry>(*this, name);
}

GeometryPtr Altair5DeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // The typed pointer selects the SpotGeometryPtr overload; passing the GeometryPtr on would
    // recurse.
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

Altair5DeviceDescription::SpotGeometryPtr Altair5DeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> Altair5DeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return std::make_shared<geometry::DiscAperture>(altair5ApertureRadiusMM, std::wstring());
}

std::wstring Altair5DeviceDescription::getModelName(
    const Altair5InstrumentType& type, std::uint64_t geometryCount)
{
    // These types have to be handled first. They are known values, so the later tests would give
    // them a general family name.
    switch (type.value()) {
    case Altair5Type::SR5A_QC:
        return L"Altair-5 QC";
    case Altair5Type::SR5A_MH:
        return L"Mirach GO";
    case Altair5Type::SiriusSimulation:
        return L"SDK Simulated Altair-5";
    default:
        break;
    }
    // Covers narrow and wide instruments alike, as both ranges end at or below this value.
    if (type.value() <= Altair5Type::SR3W_OV)
        return L"Altair-3";
    if (type.isKnownValue())
        return L"Altair-5";
    // The number is the count of geometries: an unknown type gets five names from the constructor
    // and becomes "Unidentified Altair-5".
    return ov::formatText(L"Unidentified Altair-%d", geometryCount);
}

std::optional<Altair5InstrumentType> Altair5DeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // Only type codes are compared. A display name could not settle the type, because "Altair-5"
    // stands for many of them.
    return detail::findTypeByCodePrefix<Altair5InstrumentType>(modelText);
}

Altair5DeviceDescription::SpotGeometryPtr Altair5DeviceDescription::createSpectralGeometryFromName(
    const std::wstring& name)
{
    return detail::makeNamedSpotGeometry(
        detail::GeometryNameKind::Spectral, name, altair5ApertureRadiusMM);
}

} // namespace ov::measurement
