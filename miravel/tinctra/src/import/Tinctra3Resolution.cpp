/*
 * Translates the texts, enumerations and angles of version-3 specifications into apertures,
 * geometries and illuminations of the measurement model. Apertures are found by a chain of
 * attempts, from the instrument's own apertures to one that all its geometries share. The geometry
 * functions then take such an aperture and pick a factory by the configured kind, leaving the
 * illumination unset. The illumination is worked out separately from the device's settings, where
 * the first usable statement wins.
 */
#include "import/Tinctra3Resolution.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/base/StringConversion.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <cctype>
#include <charconv>
#include <locale>

namespace MIRAVEL::tinctra {

namespace {

using ov::measurement::StandardIllumination;
using ov::measurement::StandardIlluminationBase;

// Compares character by character after upper-casing in the global locale, so the result for
// letters outside ASCII depends on that locale. Texts of different length are never equal, which
// also keeps the index valid for both.
bool equalIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    const std::locale global;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(a[i], global) != std::toupper(b[i], global))
            return false;
    return true;
}

} // namespace

/// The number a text starts with after blanks and at most one '+', and
/// whether the text ends there; shared with the gloss angles.
std::optional<std::pair<double, bool>> leadingNumber(const std::wstring& text)
{
    const std::string plain = ov::to_plain_ascii_string(text, '?');
    std::size_t position = 0;
    bool plusSeen = false;
    // Blanks and a single plus sign may come in any order, so " + 8" reads as 8. This skipping is
    // needed because std::from_chars accepts neither leading blanks nor a plus sign. A second plus
    // stops the loop and then makes the parse fail, so "++8" gives no number; a minus sign is left
    // to from_chars.
    while (position < plain.size()) {
        const char c = plain[position];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++position;
        } else if (c == '+' && !plusSeen) {
            plusSeen = true;
            ++position;
        } else {
            break;
        }
    }
    double value = 0.0;
    const char* begin = plain.data() + position;
    const char* end = plain.data() + plain.size();
    // Independent of the locale: the decimal separator is a point, so "2,5" gives 2 with text left
    // over.
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // Covers both a text without a number and a number too large for a double.
    if (error != std::errc())
        return std::nullopt;
    // Trailing blanks count as text too: "8" gives (8, true), while "8 " and "8 mm" give (8,
    // false).
    return std::make_pair(value, stop == end);
}

// The order of attempts matters. A name known to the instrument goes before the numeric reading,
// so an aperture named "8 mm" is found as the instrument defines it and is not rebuilt as a plain
// disc.
std::shared_ptr<const ov::measurement::geometry::Aperture> resolveAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument, const std::wstring& text)
{
    for (const auto& geometry : instrument.getGeometries()) {
        auto aperture = geometry->getAperture();
        if (equalIgnoringCase(aperture->getName(), text))
            return aperture.get();
    }
    if (auto disc = apertureFromText(text))
        return disc;
    // Reached only for texts that name no known aperture and start with no number.
    if (auto fallback = instrument.createDefaultAperture(text))
        return fallback;
    return commonGeometryAperture(instrument);
}

std::shared_ptr<const ov::measurement::geometry::DiscAperture> apertureFromText(
    const std::wstring& text)
{
    const auto number = leadingNumber(text);
    if (!number) {
        // An empty text is an absent statement and passes without a log record; only text that
        // fails to parse is reported.
        if (!text.empty()) {
            MIRAVEL_LOG(logger(), ::base::logging::Severity::debug)
                << L"Cannot interpret \""
                << ov::latin1_to_wstring(ov::wstring_to_latin1_strict(text))
                << L"\" as aperture diameter";
        }
        return nullptr;
    }
    // The number is a diameter and the disc takes half of it: "8" makes an unnamed disc from 4.0,
    // "8 mm" one from 4.0 named "8 mm". Keeping the text as the name preserves whatever followed
    // the number.
    return std::make_shared<ov::measurement::geometry::DiscAperture>(
        number->first * 0.5, number->second ? std::wstring() : text);
}

// Answers only when there is no choice to make: one differing aperture among the geometries gives
// null, as does an instrument without geometries.
std::shared_ptr<const ov::measurement::geometry::Aperture> commonGeometryAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument)
{
    const auto& geometries = instrument.getGeometries();
    if (geometries.empty())
        return nullptr;
    // The empty case has returned above, so front() is valid here.
    const auto first = geometries.front()->getAperture();
    for (const auto& geometry : geometries)
        if (!geometry->getAperture()->isSameAperture(*first))
            return nullptr;
    return first.get();
}

std::shared_ptr<ov::measurement::Geometry> createSphereGeometry(
    int sphereKind, const ov::measurement::geometry::AperturePtr& aperture, int measurementType)
{
    using ov::measurement::SphereDeviceDescription;
    const StandardIllumination unset;
    // The factories hand out shared constant geometries; the caller sets the
    // illumination on its own copy of the pointer before anyone shares it.
    std::shared_ptr<const ov::measurement::Geometry> made;
    switch (sphereKind) {
    case 1:
        made = SphereDeviceDescription::createD8Spin(aperture, unset).get();
        break;
    case 2:
        made = SphereDeviceDescription::createD8Spex(aperture, unset).get();
        break;
    case 3:
        // The measurement type matters for this kind alone: type 2 selects direct transmission,
        // and every other type selects the T0 geometry.
        made = measurementType == 2
            ? SphereDeviceDescription::createDirectTransmissionGeometry(aperture, unset).get()
            : SphereDeviceDescription::createT0(aperture, unset).get();
        break;
    default:
        MIRAVEL_LOG(logger(), ::base::logging::Severity::warning)
            << L"unknown sphere geometry type.";
        // Null means no geometry; the warning above is the only trace of the kind that was not
        // recognized.
        return nullptr;
    }
    return std::const_pointer_cast<ov::measurement::Geometry>(made);
}

std::shared_ptr<ov::measurement::Geometry> createSingleAngleGeometry(
    const v3::SingleAngle& angle, const ov::measurement::geometry::AperturePtr& aperture)
{
    const StandardIllumination unset;
    switch (angle.getenum_SingleAngleConfiguration()) {
    case 1:
        return ov::measurement::AnnularSpotGeometry::fromAngles(
            angle.get_IlluminationAngle(), angle.get_MeasurementAngle(), aperture, L"", unset)
            .get();
    case 2:
        // Both azimuths are 0, since a single-angle specification supplies just the two polar
        // angles used here.
        return ov::measurement::BidirectionalSpotGeometry::fromPolarCoordinates(
            angle.get_MeasurementAngle(), 0.0, angle.get_IlluminationAngle(), 0.0, aperture, L"",
            unset)
            .get();
    default:
        MIRAVEL_LOG(logger(), ::base::logging::Severity::warning)
            << L"unknown single angle geometry type.";
        return nullptr;
    }
}

std::shared_ptr<ov::measurement::Geometry> createMultiAngleGeometry(
    const v3::MultiAngle& angles, const ov::measurement::geometry::AperturePtr& aperture)
{
    // Only one geometry is made: the first angle of the first entry that has any. Further angles
    // and entries are ignored, and empty entries are skipped so that get_BRDFAngle(0) has
    // something to return.
    for (std::size_t i = 0; i < angles.size_inner_MultiAngleType(); ++i) {
        const v3::inner_MultiAngleType& entry = angles.get_inner_MultiAngleType(i);
        if (entry.size_BRDFAngle() == 0)
            continue;
        const v3::BRDFAngle& first = entry.get_BRDFAngle(0);
        return ov::measurement::BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            first.get_IlluminationAngle(), first.get_Aspecular(), first.get_Azimuth(), aperture,
            first.get_Notation(), StandardIllumination())
            .get();
    }
    MIRAVEL_LOG(logger(), ::base::logging::Severity::warning)
        << L"no suitable multi angle geometry found.";
    return nullptr;
}

// Asks three settings in a fixed order: the explicit illumination, then polarization, then the
// filter. A device that states both polarization and a filter is therefore reported as M3, and one
// with nothing usable gets an unset illumination.
ov::measurement::Illumination deviceIllumination(const v3::Device& device)
{
    if (device.isset_DeviceIllumination()) {
        const int kind = device.getenum_DeviceIllumination();
        // The file counts from 1 and the model's enumeration from 0, so kind 1 becomes value 0 and
        // kind 8 value 7. The range test guards the cast; a kind outside it falls through to the
        // other settings.
        if (kind >= 1 && kind <= 8)
            return StandardIllumination(
                static_cast<StandardIlluminationBase::value_type>(kind - 1));
    }
    // A polarization flag that is present but false says nothing about the illumination, so the
    // filter is still consulted.
    if (device.isset_DevicePolarization() && device.get_DevicePolarization())
        return StandardIllumination(StandardIlluminationBase::M3_Polarized);
    if (device.isset_DeviceFilter()) {
        switch (device.getenum_DeviceFilter()) {
        case 1:
            return StandardIllumination(StandardIlluminationBase::M0_Incandescent);
        case 2:
            return StandardIllumination(StandardIlluminationBase::M2_UVExcluded);
        case 3:
            return StandardIllumination(StandardIlluminationBase::M1_Daylight);
        case 4:
        case 5:
            return StandardIllumination(StandardIlluminationBase::Custom);
        default:
            break;
        }
    }
    return StandardIllumination();
}

} // namespace MIRAVEL::tinctra
