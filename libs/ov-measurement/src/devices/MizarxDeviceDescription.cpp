/*
 * Describes a sphere instrument whose geometries are found by aperture diameter and illumination.
 * The constructor builds the standard list from one aperture table, hands it to the base class and
 * then picks the preview out of it. The getOrCreate methods first search the geometries the device
 * holds and make a new one when none fits; they do not add what they make, so keeping it takes a
 * call of emplaceGeometry, which sorts its argument by dynamic type.
 */
#include <ov/measurement/devices/MizarxDeviceDescription.h>

#include "devices/ApertureTable.h"
#include "devices/HeldGeometryLookup.h"

#include <ov/base/NumberText.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/SphereGeometry.h>

#include <stdexcept>

namespace ov::measurement {

namespace {

// Row order carries meaning: the first row is the preview aperture, and transmission drops that
// row by position. A new smallest aperture has to go in front, and adding one also brings 3.5 mm
// into the transmission set.
constexpr detail::ApertureTableRow mizarApertures[] = {
    { 3.5, L"XSAV" },
    { 6.0, L"SAV" },
    { 10.0, L"MAV" },
    { 17.0, L"LAV" },
    { 25.0, L"XLAV" },
};
/// Transmission is measured with every aperture but the smallest.
constexpr detail::ApertureTable transmissionApertures
    = detail::ApertureTable(mizarApertures).subspan(1);

bool servesTransmission(const detail::ApertureTableRow& row)
{
    // The shortened table is the single source of the rule: 3.5 mm has no row there and gives
    // false, 6.0 mm gives true.
    return detail::findApertureRow(transmissionApertures, row.diameterMM) != nullptr;
}

constexpr double mizarGlossAngle = 60.0;

using SpotGeometryPtr = MizarxDeviceDescription::SpotGeometryPtr;
using SphereTest = bool (SphereGeometry::*)() const;
using SphereCreator
    = SphereDeviceDescription::SphereGeometryPtr (*)(const geometry::AperturePtr&, Illumination);

/// The held sphere geometry of the diameter and illumination that passes
/// `test`; otherwise, for a diameter among `allowed`, a new one from
/// `create`.
SpotGeometryPtr getOrCreateMizarSphereGeometry(const MizarxDeviceDescription& device,
    double diameterMM, const StandardIllumination& illumination, detail::ApertureTable allowed,
    SphereTest test, SphereCreator create)
{
    // The held geometries are searched before the diameter is checked, so one that was added with
    // a diameter outside `allowed` is still found.
    if (auto held = detail::findHeldSphereGeometry(device, diameterMM, illumination, test))
        return SpotGeometryPtr(std::move(held));
    if (!detail::findApertureRow(allowed, diameterMM))
        throw MeasurementErrorOf<std::invalid_argument>(
            ov::formatText("%f mm is not among the supported apertures", diameterMM));
    return create(detail::makeTableAperture(mizarApertures, diameterMM), illumination);
}

// Five apertures under two illuminations give 46 geometries: 3 for each pairing with 3.5 mm (2 x 3
// = 6) and 5 for each of the other eight pairings, which add total and direct transmission (8 x 5
// = 40).
FixedGeometryDeviceDescription::GeometryList makeMizarStandardGeometries()
{
    FixedGeometryDeviceDescription::GeometryList geometries;
    for (const detail::ApertureTableRow& row : mizarApertures) {
        const geometry::AperturePtr aperture
            = detail::makeTableAperture(mizarApertures, row.diameterMM);
        for (const auto value :
            { StandardIllumination::M0_Incandescent, StandardIllumination::M2_UVExcluded }) {
            const StandardIllumination illumination(value);
            geometries.emplace_back(SphereDeviceDescription::createD8Spex(aperture, illumination));
            geometries.emplace_back(SphereDeviceDescription::createD8Spin(aperture, illumination));
            if (servesTransmission(row)) {
                geometries.emplace_back(SphereDeviceDescription::createT0(aperture, illumination));
                geometries.emplace_back(SphereDeviceDescription::createDirectTransmissionGeometry(
                    aperture, illumination));
            }
            geometries.emplace_back(
                GlossGeometry::fromGlossAngle(mizarGlossAngle, aperture, L"", illumination));
        }
    }
    return geometries;
}

} // namespace

MizarxDeviceDescription::MizarxDeviceDescription(
    const std::wstring& model, const std::wstring& serialNumber)
    : SphereDeviceDescription(L"Orvane", model, serialNumber)
{
    // The list has to be in place before the preview is chosen: the lookup then finds the held 3.5
    // mm M0 geometry, whereas on an empty device it would create one that is not in the list.
    setGeometries(makeMizarStandardGeometries());
    // Both setters take radii in millimetres: the sphere is 150 mm across and its opening 37.6 mm.
    setSphereRadiusMM(75.0);
    setSphereOpeningRadiusMM(18.8);
    setPreviewGeometry(getOrCreateSpexGeometry(
        mizarApertures[0].diameterMM, StandardIllumination(StandardIllumination::M0_Incandescent))
                           .get());
}

MizarxDeviceDescription::MizarxDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : SphereDeviceDescription(key)
{
}

MizarxDeviceDescription::~MizarxDeviceDescription() = default;

VectorXf MizarxDeviceDescription::getWavelengths()
{
    // With both ends included, 40 values have 39 gaps, so the step is (750 - 360) / 39 = 10 nm.
    return ov::getRegularWavelengths(360.0f, 750.0f, WavelengthCount(40));
}

SpotGeometryPtr MizarxDeviceDescription::getOrCreateSpexGeometry(
    double diameterMM, const StandardIllumination& illumination) const
{
    return getOrCreateMizarSphereGeometry(*this, diameterMM, illumination, mizarApertures,
        &SphereGeometry::isSpecularExcluded, &SphereDeviceDescription::createD8Spex);
}

SpotGeometryPtr MizarxDeviceDescription::getOrCreateSpinGeometry(
    double diameterMM, const StandardIllumination& illumination) const
{
    return getOrCreateMizarSphereGeometry(*this, diameterMM, illumination, mizarApertures,
        &SphereGeometry::isSpecularIncluded, &SphereDeviceDescription::createD8Spin);
}

// Passing the shorter table makes 3.5 mm fail with std::invalid_argument unless such a
// transmission geometry is already held.
SpotGeometryPtr MizarxDeviceDescription::getOrCreateTotalTransmissionGeometry(
    double diameterMM, const StandardIllumination& illumination) const
{
    return getOrCreateMizarSphereGeometry(*this, diameterMM, illumination, transmissionApertures,
        &SphereGeometry::isForTransmission, &SphereDeviceDescription::createT0);
}

SpotGeometryPtr MizarxDeviceDescription::getOrCreateDirectTransmissionGeometry(
    double diameterMM, const StandardIllumination& illumination) const
{
    if (auto held
        = detail::findHeldSpotGeometry<BidirectionalSpotGeometry>(*this, diameterMM, illumination))
        return SpotGeometryPtr(std::move(held));
    return createDirectTransmissionGeometry(
        detail::makeTableAperture(mizarApertures, diameterMM), illumination);
}

MizarxDeviceDescription::GlossGeometryPtr MizarxDeviceDescription::getOrCreateGlossGeometry(
    double diameterMM, const StandardIllumination& illumination) const
{
    // The search goes by type, diameter and illumination and is given no angle; the 60 degrees
    // apply to a newly made geometry.
    if (auto held = detail::findHeldSpotGeometry<GlossGeometry>(*this, diameterMM, illumination))
        return GlossGeometryPtr(std::move(held));
    return GlossGeometry::fromGlossAngle(
        mizarGlossAngle, detail::makeTableAperture(mizarApertures, diameterMM), L"", illumination);
}

// Dispatches on the dynamic type, and the first match wins. The GlossGeometryPtr argument selects
// the overload below, while a plain GeometryPtr would call this function again; the other two
// types go to the base class by its qualified name.
GeometryPtr MizarxDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    const std::shared_ptr<const Geometry>& shared = geometry.get();
    if (auto gloss = std::dynamic_pointer_cast<const GlossGeometry>(shared))
        return emplaceGeometry(GlossGeometryPtr(std::move(gloss)));
    if (auto sphere = std::dynamic_pointer_cast<const SphereGeometry>(shared))
        return SphereDeviceDescription::emplaceGeometry(SphereGeometryPtr(std::move(sphere)));
    if (auto bidirectional = std::dynamic_pointer_cast<const BidirectionalSpotGeometry>(shared))
        return SphereDeviceDescription::emplaceGeometry(
            BidirectionalSpotGeometryPtr(std::move(bidirectional)));
    throwInvalidGeometryType();
}

MizarxDeviceDescription::GlossGeometryPtr MizarxDeviceDescription::emplaceGeometry(
    GlossGeometryPtr geometry)
{
    return emplaceGeometryAs<GlossGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> MizarxDeviceDescription::createDefaultAperture(
    const std::wstring& key) const
{
    return detail::makeLabelledAperture(mizarApertures, key);
}

} // namespace ov::measurement
