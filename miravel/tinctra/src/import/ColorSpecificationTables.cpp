/*
 * Turns the colour specifications of a version-3 document into lookups by specification
 * identifier: wavelength range, instrument and spot geometry. The constructor walks the document
 * once and resolves each specification in that order. A part that cannot be resolved is logged and
 * left out, while the parts found before it stay. The lookups at the end report such a gap by
 * throwing std::runtime_error when a measurement asks for it. Specifications of the same device
 * share one instrument object, found through a second index by manufacturer, model and serial
 * number.
 */
#include "import/ColorSpecificationTables.h"

#include "import/Tinctra3Resolution.h"

#include <miravel/tinctra/InstrumentIdentification.h>
#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/base/StringConversion.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SpotGeometry.h>

#include <stdexcept>

namespace MIRAVEL::tinctra {

namespace {

std::wstring quoted(const std::wstring& id)
{
    return L"\"" + id + L"\"";
}

// The inner parentheses build a std::string first, because two character pointers cannot be added.
// `missing("No geometry for ", L"A1")` throws the text `No geometry for "A1"`.
[[noreturn]] void missing(const char* what, const std::wstring& id)
{
    throw std::runtime_error(what + ("\"" + ov::wstring_to_latin1_strict(id) + "\""));
}

void warn(const std::wstring& text)
{
    MIRAVEL_LOG(logger(), ::base::logging::Severity::warning) << text;
}

// `present` must come from the `isset_` that belongs to `get`, since the getter dereferences an
// optional unchecked. Absent and empty texts become the same here, which suits building a
// description but not comparing devices.
std::wstring textOr(
    bool present, const std::wstring& (v3::Device::*get)() const, const v3::Device& device)
{
    return present ? (device.*get)() : std::wstring();
}

} // namespace

// Keeps absent texts unset instead of making them empty, because `matches` treats the two
// differently.
DeviceIdentification::DeviceIdentification(const v3::Device& device)
{
    if (device.isset_Manufacturer())
        manufacturer = device.get_Manufacturer();
    if (device.isset_Model())
        model = device.get_Model();
    if (device.isset_SerialNumber())
        serialNumber = device.get_SerialNumber();
}

// An unset text matches anything. A device that gives just a model thus matches an instrument of
// that model with any serial number, and one that gives no text matches whichever instrument it is
// compared with.
bool DeviceIdentification::matches(const ov::measurement::DeviceDescription& instrument) const
{
    return (!manufacturer || *manufacturer == instrument.getManufacturer())
        && (!model || *model == instrument.getModel())
        && (!serialNumber || *serialNumber == instrument.getSerialNumber());
}

// Goes by model and serial number; the manufacturer plays no part. There is no count hint, as that
// number belongs to version-2 measurements.
std::shared_ptr<ov::measurement::DeviceDescription> identifyDevice(const v3::Device& device)
{
    return identifyInstrument(textOr(device.isset_Model(), &v3::Device::get_Model, device),
        textOr(device.isset_SerialNumber(), &v3::Device::get_SerialNumber, device), std::nullopt);
}

// The fallback for a device whose model is not recognised: the geometry kind picks the class of
// description, and the file's texts fill it. Returns null for kinds without such a class, among
// them 0 (empty) and 5 (other geometry).
std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> createGenericInstrument(
    const v3::Device& device, const v3::GeometryChoiceType& geometry)
{
    const std::wstring manufacturer
        = textOr(device.isset_Manufacturer(), &v3::Device::get_Manufacturer, device);
    const std::wstring model = textOr(device.isset_Model(), &v3::Device::get_Model, device);
    const std::wstring serialNumber
        = textOr(device.isset_SerialNumber(), &v3::Device::get_SerialNumber, device);
    switch (geometry.choice) {
    case 1: {
        auto sphere = std::make_shared<ov::measurement::SphereDeviceDescription>(
            manufacturer, model, serialNumber);
        // The binding gives a sphere's kind but none of its dimensions, so fixed ones are used: a
        // sphere 150 mm across with an opening of 40 mm.
        sphere->setSphereRadiusMM(75.0);
        sphere->setSphereOpeningRadiusMM(20.0);
        return sphere;
    }
    case 2:
        return std::make_shared<ov::measurement::SingleAngleDeviceDescription>(
            manufacturer, model, serialNumber);
    case 4:
        return std::make_shared<ov::measurement::MultiAngleDeviceDescription>(
            manufacturer, model, serialNumber);
    default:
        return nullptr;
    }
}

ColorSpecificationTables::ColorSpecificationTables(const v3::Tinctra& document)
{
    // Without specifications the tables stay empty and the lookups below throw for whatever
    // identifier they get.
    if (!document.isset_Resources()
        || !document.get_Resources().isset_ColorSpecificationCollection())
        return;
    const auto& collection = document.get_Resources().get_ColorSpecificationCollection();
    // Document order matters: a specification can reuse an instrument that an earlier one stored.
    for (std::size_t i = 0; i < collection.size_ColorSpecification(); ++i)
        addColorSpecification(collection.get_ColorSpecification(i));
}

// Works in stages, and an early return keeps what was stored so far. An identifier can therefore
// have a range but no instrument, or an instrument but no geometry.
void ColorSpecificationTables::addColorSpecification(const v3::ColorSpecification& specification)
{
    const std::wstring& id = specification.get_Id();
    const v3::MeasurementSpec& spec = specification.get_MeasurementSpec();
    // Comes before the device check, so a specification without a device still gives its spectra
    // wavelengths. `try_emplace` keeps the first range of a repeated identifier.
    if (spec.isset_WavelengthRange())
        m_ranges.try_emplace(id,
            WavelengthRange { spec.get_WavelengthRange().get_StartWL(),
                spec.get_WavelengthRange().get_Increment() });
    if (!spec.isset_Device()) {
        warn(L"No device for color specification " + quoted(id));
        return;
    }
    const v3::Device& device = spec.get_Device();
    // Stored instruments are tried first so that specifications of one device collect their
    // geometries on one object. Next comes recognition by model; the cast gives null for a
    // description without fixed geometries, which then falls through to the generic one.
    auto instrument = findInstrument(device);
    if (!instrument)
        instrument = std::dynamic_pointer_cast<ov::measurement::FixedGeometryDeviceDescription>(
            identifyDevice(device));
    if (!instrument)
        instrument = createGenericInstrument(device, spec.get_GeometryChoice());
    if (!instrument) {
        warn(L"Failed to identify instrument for color specification " + quoted(id));
        return;
    }
    // The object may be shared with earlier identifiers, which then see this calibration standard
    // too.
    if (spec.isset_CalibrationStandard())
        instrument->setCalibrationStandard(spec.get_CalibrationStandard());
    // Stored before the aperture and geometry are known, so the instrument remains available if
    // either of them fails.
    storeInstrument(id, instrument);

    // An absent aperture is passed on as an empty text, and the outcome is left to
    // `resolveAperture`, which also gets the instrument.
    const auto aperture = resolveAperture(
        *instrument, spec.isset_Aperture() ? spec.get_Aperture() : std::wstring());
    if (!aperture) {
        warn(L"Failed to identify the aperture for color specification " + quoted(id));
        return;
    }
    const ov::measurement::geometry::AperturePtr held(aperture);
    const v3::GeometryChoiceType& choice = spec.get_GeometryChoice();
    std::shared_ptr<ov::measurement::Geometry> geometry;
    switch (choice.choice) {
    case 1:
        geometry = createSphereGeometry(
            choice.getenum_SphereGeometry(), held, spec.getenum_MeasurementType());
        break;
    case 2:
        geometry = createSingleAngleGeometry(choice.get_SingleAngle(), held);
        break;
    case 4:
        geometry = createMultiAngleGeometry(choice.get_MultiAngle(), held);
        break;
    // Leaves `geometry` null, so the check after the switch logs a second warning, the one that
    // names the specification.
    default:
        warn(L"unknown geometry type.");
        break;
    }
    if (!geometry) {
        warn(L"Failed to identify geometry for color specification " + quoted(id));
        return;
    }
    // Has to happen before the next step, which moves the geometry into the instrument and leaves
    // this pointer empty.
    geometry->setIllumination(deviceIllumination(device));
    const ov::measurement::GeometryPtr canonical
        = instrument->emplaceGeometry(ov::measurement::GeometryPtr(std::move(geometry)));
    // Works on the geometry the instrument returned, so the table refers to the instrument's own
    // object. If the cast fails, the instrument keeps the geometry but the identifier gets no
    // entry.
    if (auto spot = ov::measurement::sharedGeometryCast<ov::measurement::SpotGeometry>(*canonical))
        m_geometries.insert_or_assign(id, ov::measurement::SpotGeometryPtr(std::move(spot)));
    else
        warn(L"Identified geometry for color specification " + quoted(id)
            + L" is not a single spot geometry");
}

// Keeps the two maps in step. If identifier "A" changes from serial number 1 to 2, it is taken out
// of the first identity's set and put into the second's. The index relies on these three texts
// staying the same while an instrument is stored.
void ColorSpecificationTables::storeInstrument(const std::wstring& id,
    const std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>& instrument)
{
    // The old identity must be read before the assignment below replaces the entry. A stale
    // identifier left in the index would lead `findInstrument` to an instrument with other texts.
    if (const auto old = m_instruments.find(id); old != m_instruments.end()) {
        const Identity previous { old->second->getManufacturer(), old->second->getModel(),
            old->second->getSerialNumber() };
        m_idsByIdentity[previous].erase(id);
    }
    m_instruments.insert_or_assign(id, instrument);
    m_idsByIdentity[Identity { instrument->getManufacturer(), instrument->getModel(),
                        instrument->getSerialNumber() }]
        .insert(id);
}

// Uses the index when the device gives all three texts and otherwise compares instrument by
// instrument, as unset texts cannot form a key. Null means that nothing stored matches.
std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>
ColorSpecificationTables::findInstrument(const v3::Device& device) const
{
    const DeviceIdentification identification(device);
    if (identification.manufacturer && identification.model && identification.serialNumber) {
        // Only instruments of exactly these texts can match; the first of
        // their identifiers in order is the one a walk would meet first.
        const auto found = m_idsByIdentity.find(Identity {
            *identification.manufacturer, *identification.model, *identification.serialNumber });
        // A set can be empty, because `storeInstrument` erases identifiers but leaves the set in
        // place.
        if (found == m_idsByIdentity.end() || found->second.empty())
            return nullptr;
        // The identifier is sure to be found, as `storeInstrument` enters it in both maps.
        return m_instruments.at(*found->second.begin());
    }
    for (const auto& [id, instrument] : m_instruments)
        if (identification.matches(*instrument))
            return instrument;
    return nullptr;
}

std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>
ColorSpecificationTables::instrumentFor(const std::wstring& id) const
{
    const auto found = m_instruments.find(id);
    if (found == m_instruments.end())
        missing("No instrument for ", id);
    return found->second;
}

// Can throw for an identifier that `instrumentFor` accepts, since the instrument is stored before
// the geometry is resolved.
ov::measurement::SpotGeometryPtr ColorSpecificationTables::geometryFor(const std::wstring& id) const
{
    const auto found = m_geometries.find(id);
    if (found == m_geometries.end())
        missing("No geometry for ", id);
    return found->second;
}

// Computes the wavelengths from start, increment and number of values: 400, 10 and 31 values give
// a last wavelength of 400 + 10 * 30 = 700. Throws when the identifier has no range or the counts
// disagree.
ov::Spectrum ColorSpecificationTables::spectrumFor(
    const std::wstring& id, const std::vector<float>& values) const
{
    const auto found = m_ranges.find(id);
    if (found == m_ranges.end())
        missing("No wavelength range information for ", id);
    // Signed 64-bit arithmetic keeps `count - 1` at -1 for an empty list instead of wrapping
    // round, and lets a negative increment give a last wavelength below the start.
    const std::int64_t count = static_cast<std::int64_t>(values.size());
    const std::int64_t start = found->second.start;
    const std::int64_t last = start + std::int64_t(found->second.increment) * (count - 1);
    const ov::VectorXf wavelengths = ov::getRegularWavelengths(static_cast<float>(start),
        static_cast<float>(last), ov::WavelengthCount { static_cast<std::size_t>(count) });
    // A range that cannot give one wavelength per value (a negative or zero
    // increment, a single value) would store corrupted data as a measurement.
    if (static_cast<std::size_t>(wavelengths.size()) != values.size())
        throw std::runtime_error("wavelength range of color specification \""
            + ov::wstring_to_latin1_strict(id) + "\" gives " + std::to_string(wavelengths.size())
            + " wavelengths for " + std::to_string(values.size()) + " values");
    // The sizes are known to agree here, so wavelength i belongs to value i.
    return ov::Spectrum {
        std::vector<float>(wavelengths.data(), wavelengths.data() + wavelengths.size()), values
    };
}

} // namespace MIRAVEL::tinctra
