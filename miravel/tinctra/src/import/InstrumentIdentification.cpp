/*
 * Turns a model text into a device description, or null when nothing matches. The tests in
 * identifyInstrument run in a fixed order and the first match wins; the number of measured
 * geometries is consulted only when the model is unknown. Sphere instruments have no class of
 * their own here: sphereInstrument fills a general description with the geometries
 * createSphereGeometries derives from a list of apertures.
 */
#include <miravel/tinctra/InstrumentIdentification.h>

#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <boost/regex.hpp>

namespace MIRAVEL::tinctra {

namespace {

// regex_match has to cover the whole text, so a pattern needs .* at both ends to find a name
// inside a longer model. Matching is case-sensitive.
bool contains(const std::wstring& model, const wchar_t* pattern)
{
    // Compiled for every test: identification runs once per measurement or
    // colour specification, and nothing here is cached.
    return boost::regex_match(model, boost::wregex(pattern));
}

// The model is kept as the document states it, while the manufacturer is a fixed text chosen by
// the caller.
std::shared_ptr<ov::measurement::DeviceDescription> sphereInstrument(const wchar_t* manufacturer,
    const std::wstring& model, const std::wstring& serialNumber,
    const std::vector<SphereAperture>& apertures)
{
    auto sphere = std::make_shared<ov::measurement::SphereDeviceDescription>(
        manufacturer, model, serialNumber);
    sphere->setSphereRadiusMM(75.0);
    sphere->setSphereOpeningRadiusMM(20.0);
    for (const auto& geometry : createSphereGeometries(apertures))
        sphere->emplaceGeometry(geometry);
    return sphere;
}

} // namespace

std::shared_ptr<ov::measurement::DeviceDescription> identifyInstrument(const std::wstring& model,
    const std::wstring& serialNumber, std::optional<std::size_t> countHint)
{
    if (model.empty() || model == L"N/A") {
        // An absent hint compares unequal to every number, so an unknown model without a hint ends
        // in null.
        if (countHint == 19u)
            return std::make_shared<ov::measurement::Altair98DeviceDescription>(serialNumber);
        if (countHint == 22u || countHint == 44u)
            return std::make_shared<ov::measurement::Altair98UnofficialGeometriesDeviceDescription>(
                serialNumber);
        return nullptr;
    }
    if (const auto type = ov::measurement::Altair9xDeviceDescription::guessInstrumentType(model))
        return std::make_shared<ov::measurement::Altair9xDeviceDescription>(*type, serialNumber);
    // The family name must be followed directly by a lower-case x or a digit; the bare name falls
    // through to the later tests.
    if (contains(model, L".*Mizar(x|[0-9]).*"))
        return std::make_shared<ov::measurement::MizarxDeviceDescription>(model, serialNumber);
    if (const auto type = ov::measurement::LyraDeviceDescription::guessInstrumentType(model))
        return std::make_shared<ov::measurement::LyraDeviceDescription>(*type, serialNumber);
    if (contains(model, L".*Polluxx.*"))
        return sphereInstrument(
            L"Orvane", model, serialNumber, { { L"SAV", 4.0 }, { L"MAV", 8.0 }, { L"LAV", 14.0 } });
    if (contains(model, L".*SF600.*"))
        return sphereInstrument(L"Datacolor", model, serialNumber,
            { { L"XUSAV", 2.5 }, { L"USAV", 2.5 }, { L"SAV", 5.0 }, { L"MAV", 16.0 },
                { L"LAV", 26.0 } });
    return nullptr;
}

// Each aperture yields three geometries in a fixed order, all sharing one aperture object, so
// three apertures give nine geometries. Diameters are halved to radii, 8.0 becoming 4.0, and the
// illumination is left unset.
std::vector<ov::measurement::GeometryPtr> createSphereGeometries(
    const std::vector<SphereAperture>& apertures)
{
    using ov::measurement::SphereDeviceDescription;
    const ov::measurement::StandardIllumination unset;
    std::vector<ov::measurement::GeometryPtr> geometries;
    for (const SphereAperture& entry : apertures) {
        const ov::measurement::geometry::AperturePtr aperture(
            std::make_shared<ov::measurement::geometry::DiscAperture>(
                entry.diameterMM * 0.5, entry.name));
        geometries.emplace_back(SphereDeviceDescription::createD8Spex(aperture, unset));
        geometries.emplace_back(SphereDeviceDescription::createD8Spin(aperture, unset));
        geometries.emplace_back(SphereDeviceDescription::createT0(aperture, unset));
    }
    return geometries;
}

} // namespace MIRAVEL::tinctra
