/*
 * Reads version-2 documents and converts their colours into measurements on demand. The
 * constructor flattens the nested document into a list of entries, and an index into that list
 * identifies a measurement from then on. readMeasurement passes an entry to readColor, which
 * settles the instrument and the aperture once and then builds one geometry and one sample per
 * colour space. Helpers report unusable content by throwing through fail; readMeasurement turns
 * such errors into an UnsupportedMeasurement, so one bad entry does not stop the others from being
 * read.
 */
#include "import/Tinctra2ReadAdaptor.h"

#include <miravel/tinctra/InstrumentIdentification.h>

#include <ov/base/StringConversion.h>
#include <ov/color/WavelengthGrid.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/UnsupportedMeasurement.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <stdexcept>

namespace MIRAVEL::tinctra {

namespace {

using ov::measurement::StandardIllumination;
using ov::measurement::StandardIlluminationBase;

// Being noreturn, it may end a function or a switch branch that would otherwise have to return a
// value.
[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

} // namespace

std::unique_ptr<TinctraReadAdaptor> Tinctra2ReadAdaptor::open(const std::wstring& path)
{
    auto document = std::make_unique<v2::Tinctra>();
    const xmlbind::c_xml_reader_file reader(path);
    // A file that cannot be opened and one that does not unmarshal as version 2 look the same to
    // the caller: both give null, not an exception.
    if (!reader.is_open() || document->unmarshal(reader) != xmlbind::ELMX_OK)
        return nullptr;
    return std::make_unique<Tinctra2ReadAdaptor>(std::move(document));
}

Tinctra2ReadAdaptor::Tinctra2ReadAdaptor(std::unique_ptr<v2::Tinctra> document)
    : m_document(std::move(document))
{
    // The order of this walk defines the public indices, so changing it renumbers the
    // measurements. Within a pair the measurements come before their standard: a first pair with
    // two measurements takes indices 0 and 1 for them and 2 for the standard. The entries are
    // plain pointers into the document, which must therefore stay alive and unchanged as long as
    // they are used.
    for (std::size_t set = 0; set < m_document->size_ColorQualityControl(); ++set) {
        const auto& control = m_document->get_ColorQualityControl(set);
        for (std::size_t pair = 0; pair < control.size_StandardAndMeasurement(); ++pair) {
            const auto& both = control.get_StandardAndMeasurement(pair);
            for (std::size_t i = 0; i < both.size_Measurement(); ++i)
                m_entries.emplace_back(&both.get_Measurement(i));
            m_entries.emplace_back(&both.get_Standard());
        }
    }
}

Tinctra2ReadAdaptor::~Tinctra2ReadAdaptor() = default;

std::size_t Tinctra2ReadAdaptor::measurementCount() const noexcept
{
    return m_entries.size();
}

// Measurements and standards are held as different pointer types; the visitor reduces both to
// their common base. The reference points into the document and is not a copy.
const v2::ColorAndDeviceType& Tinctra2ReadAdaptor::entryAt(std::size_t index) const
{
    if (index >= m_entries.size())
        throw std::out_of_range("invalid measurement index");
    return std::visit([](const auto* entry) -> const v2::ColorAndDeviceType& { return *entry; },
        m_entries[index]);
}

std::wstring Tinctra2ReadAdaptor::measurementName(std::size_t index) const
{
    return entryAt(index).get_Color().get_ColorName();
}

std::shared_ptr<ov::measurement::AnyMeasurement> Tinctra2ReadAdaptor::readMeasurement(
    std::size_t index) const
{
    // Looked up outside the try block, so that an invalid index reaches the caller as
    // std::out_of_range and is not disguised as an unsupported measurement.
    const v2::ColorAndDeviceType& entry = entryAt(index);
    try {
        return readColor(entry.get_Color(), entry.get_Device());
    } catch (...) {
        // Keeps the name and the original exception, so the reason for the failure remains
        // available to whoever receives the placeholder.
        return std::make_shared<ov::measurement::UnsupportedMeasurement>(
            measurementName(index), ov::not_null<std::exception_ptr>(std::current_exception()));
    }
}

std::shared_ptr<ov::measurement::Measurement> Tinctra2ReadAdaptor::readColor(
    const v2::ColorType& color, const v2::DeviceType& device) const
{
    // The number of colour spaces also serves as a hint for identifying the instrument, so it is
    // taken before the spaces themselves are read.
    const std::size_t count = color.size_ColorSpace();
    const auto instrument = instrumentOfDevice(device, count);
    const auto aperture = apertureOfDevice(device, *instrument);
    auto measurement = std::make_shared<ov::measurement::Measurement>(
        ov::measurement::DeviceDescriptionPtr(instrument), color.get_ColorName());
    // Only the first history entry supplies the date; without a history no date is set.
    if (color.size_ChangeHistory() > 0)
        measurement->setDateTime(toTimePoint(color.get_ChangeHistory(0)));
    for (std::size_t i = 0; i < count; ++i) {
        const v2::sg_ColorSpace& space = color.get_ColorSpace(i);
        // A single non-spectral space rejects the whole measurement, including samples already
        // added.
        if (space.choice != v2::sg_ColorSpace::spectralKind)
            fail("Reading non-spectral data from Tinctra2 not supported!");
        const v2::ColorSpaceSpectralType& spectral = space.get_ColorSpaceSpectral();
        const auto geometry = geometryOfSpecification(
            spectral.get_ColorSpaceSpecificationSpectrumSpectral(), aperture);
        // The sample is built on the geometry the instrument returns and not on the one just
        // created, so that sample and instrument agree on the same object.
        const ov::measurement::GeometryPtr canonical = instrument->emplaceGeometry(geometry);
        auto spot = ov::measurement::sharedGeometryCast<ov::measurement::SpotGeometry>(*canonical);
        if (!spot)
            fail("Tinctra2 reader supports only single spot geometries");
        std::shared_ptr<ov::measurement::Sample> sample
            = sampleOfColorSpace(spectral, ov::measurement::SpotGeometryPtr(std::move(spot)));
        if (spectral.isset_Name())
            sample->setName(spectral.get_Name());
        measurement->addSample(ov::measurement::SamplePtr(std::move(sample)));
    }
    return measurement;
}

// A recognised instrument counts only if it has fixed geometries; otherwise the choice falls to
// the number of colour spaces, as for an unknown model. An unknown model with one space becomes a
// single-angle device, with six a multi-angle device. Zero spaces fail only here, so a recognised
// model without any colour spaces still gives a measurement, with no samples.
std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>
Tinctra2ReadAdaptor::instrumentOfDevice(
    const v2::DeviceType& device, std::size_t colorSpaceCount) const
{
    const std::wstring& manufacturer = device.get_Manufacturer();
    const std::wstring& model = device.get_Model();
    const std::wstring& serialNumber = device.get_SerialNumber();
    if (auto identified
        = std::dynamic_pointer_cast<ov::measurement::FixedGeometryDeviceDescription>(
            identifyInstrument(model, serialNumber, colorSpaceCount)))
        return identified;
    if (colorSpaceCount == 0)
        fail("Failed to identify instrument");
    if (colorSpaceCount == 1)
        return std::make_shared<ov::measurement::SingleAngleDeviceDescription>(
            manufacturer, model, serialNumber);
    return std::make_shared<ov::measurement::MultiAngleDeviceDescription>(
        manufacturer, model, serialNumber);
}

// The document states a diameter and the disc takes a radius, so a setting of 8 becomes 4. Without
// a setting the instrument has to offer a default; the substitution is logged because the document
// does not confirm that size.
ov::measurement::geometry::AperturePtr Tinctra2ReadAdaptor::apertureOfDevice(
    const v2::DeviceType& device,
    const ov::measurement::FixedGeometryDeviceDescription& instrument) const
{
    const v2::DeviceSettingsType& settings = device.get_DeviceSettings();
    if (settings.isset_Aperture())
        return ov::measurement::geometry::AperturePtr(
            std::make_shared<ov::measurement::geometry::DiscAperture>(
                settings.get_Aperture() * 0.5, L""));
    auto fallback = instrument.createDefaultAperture(L"");
    if (!fallback)
        fail("No aperture specified for geometry and no default aperture for instrument "
            + ov::wstring_to_latin1_strict(instrument.getName()));
    MIRAVEL_LOG(logger(), ::base::logging::Severity::warning)
        << L"No aperture diameter specified for geometry. Using default aperture.";
    return ov::measurement::geometry::AperturePtr(std::move(fallback));
}

ov::measurement::GeometryPtr Tinctra2ReadAdaptor::geometryOfSpecification(
    const v2::ColorSpaceSpecificationSpectrumSpectralType& specification,
    const ov::measurement::geometry::AperturePtr& aperture) const
{
    StandardIllumination illumination;
    // Polarization takes precedence: when it is set, the filter is not looked at, and even a
    // filter value rejected below does no harm. A nil element counts as not polarized.
    if (!specification.isnil_DevicePolarization() && specification.get_DevicePolarization()) {
        illumination = StandardIllumination(StandardIlluminationBase::M3_Polarized);
    } else {
        switch (specification.getenum_DeviceFilter()) {
        // Leaves the illumination unset, which is distinct from stating a particular one.
        case 0:
            break;
        case 1:
            illumination = StandardIllumination(StandardIlluminationBase::M0_Incandescent);
            break;
        case 2:
            illumination = StandardIllumination(StandardIlluminationBase::M2_UVExcluded);
            break;
        case 3:
            illumination = StandardIllumination(StandardIlluminationBase::M1_Daylight);
            break;
        case 5:
            illumination = StandardIllumination(StandardIlluminationBase::Custom);
            break;
        // The accepted values are not contiguous: 4 ends up here like any number outside the list.
        default:
            fail("unsupported device filter type");
        }
    }
    const v2::GeometryChoiceType& choice = specification.get_GeometryChoice();
    if (choice.choice == 1)
        return ov::measurement::GeometryPtr(ov::measurement::AnnularSpotGeometry::fromAngles(
            choice.get_Angle(), 0.0, aperture, L"", illumination)
                                                .get());
    if (choice.choice == 2) {
        const std::wstring& text = choice.get_UnknownGeometry();
        ov::measurement::geometry::Direction first;
        ov::measurement::geometry::Direction second;
        // Two notations are accepted. The theta-aspecular reading is tried only after the polar
        // one has failed, so a text valid in both is taken as polar coordinates.
        if (!ov::measurement::BidirectionalGeometry::convertPolarCoordinateStringToCartesian(
                text, first, second)
            && !ov::measurement::BidirectionalGeometry::convertThetaAspecularStringToCartesian(
                text, first, second))
            fail("Geometry string \"" + ov::wstring_to_latin1_strict(text)
                + "\" could not be interpreted as a bidirectional geometry");
        return ov::measurement::GeometryPtr(
            ov::measurement::BidirectionalSpotGeometry::fromCartesianCoordinates(
                first, second, aperture, text, illumination)
                .get());
    }
    fail("Unsupported geometric choice");
}

// The spectrum is built before its type is examined, so badly ordered wavelengths are reported
// ahead of an unsupported type. The type decides only the class of the sample; the values are
// passed on unscaled in both cases.
std::shared_ptr<ov::measurement::Sample> Tinctra2ReadAdaptor::sampleOfColorSpace(
    const v2::ColorSpaceSpectralType& space, const ov::measurement::SpotGeometryPtr& geometry) const
{
    const ov::Spectrum spectrum = spectrumOfColorSpace(space);
    switch (space.get_ColorSpaceSpecificationSpectrumSpectral().getenum_Spectrum()) {
    case 1:
        return ov::measurement::ReflectanceSample::fromReflectanceFactor(spectrum, geometry).get();
    case 2:
        return std::make_shared<ov::measurement::TransmittanceSample>(spectrum, geometry);
    default:
        fail("Unsupported spectrum type");
    }
}

// Wavelengths and values are collected in parallel, the same position in both vectors belonging to
// one point. Points are not sorted, so 400, 420, 410 is refused just like 400, 410, 410.
ov::Spectrum Tinctra2ReadAdaptor::spectrumOfColorSpace(const v2::ColorSpaceSpectralType& space)
{
    std::vector<float> wavelengths;
    std::vector<float> values;
    for (std::size_t i = 0; i < space.size_ReflectancePoint(); ++i) {
        const v2::ReflectancePointType& point = space.get_ReflectancePoint(i);
        wavelengths.push_back(static_cast<float>(point.get_Wavelength()));
        values.push_back(static_cast<float>(point.get_ReflectancePointType()));
    }
    // The spectrum is interpolated between neighbouring points: a repeated
    // wavelength would turn the colours computed from it into NaN.
    if (!ov::isStrictlyAscending(wavelengths))
        fail("Reflectance point wavelengths do not strictly ascend");
    return ov::Spectrum { std::move(wavelengths), std::move(values) };
}

} // namespace MIRAVEL::tinctra
