/*
 * Turns each object of a version-3 document into one measurement, or into a placeholder carrying
 * the exception when its content cannot be read. Control runs from readMeasurement to readObject:
 * color values are grouped by specification reference and name, the groups must agree on one
 * instrument, and one value per group becomes a sample. Gloss samples come last because their
 * reader takes the samples already in the measurement. The lookup tables are built once, with the
 * adaptor, and serve every read.
 */
#include "import/Tinctra3ReadAdaptor.h"

#include "import/GlossSamples.h"

#include <ov/base/StringConversion.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/UnsupportedMeasurement.h>

#include <stdexcept>

namespace MIRAVEL::tinctra {

namespace {

constexpr int largestColorValueKind = 13;
// Splits the accepted kinds: 0 to 2 yield spectral values, 3 itself is refused, and 4 to 13 yield
// none.
constexpr int customSpectrumKind = 3;

} // namespace

std::unique_ptr<TinctraReadAdaptor> Tinctra3ReadAdaptor::open(const std::wstring& path)
{
    auto document = std::make_unique<v3::Tinctra>();
    // A null result, not an exception, tells openTinctraFile that this reader cannot take the
    // file.
    if (document->unmarshal(path) != xmlbind::ELMX_OK)
        return nullptr;
    return std::make_unique<Tinctra3ReadAdaptor>(std::move(document));
}

Tinctra3ReadAdaptor::Tinctra3ReadAdaptor(std::unique_ptr<v3::Tinctra> document)
    : m_document(std::move(document))
    , m_tables(std::make_unique<ColorSpecificationTables>(*m_document))
{
}

Tinctra3ReadAdaptor::~Tinctra3ReadAdaptor()
{
    // The tables were built from the document, so they are released before it.
    m_tables.reset();
    m_document.reset();
}

std::size_t Tinctra3ReadAdaptor::measurementCount() const noexcept
{
    // Both levels are optional and must be tested from the outside in. A document without them
    // counts as empty, so callers looping over the count never reach objectAt.
    if (!m_document->isset_Resources() || !m_document->get_Resources().isset_ObjectCollection())
        return 0;
    return m_document->get_Resources().get_ObjectCollection().size_Object();
}

const v3::Object& Tinctra3ReadAdaptor::objectAt(std::size_t index) const
{
    if (!m_document->isset_Resources() || !m_document->get_Resources().isset_ObjectCollection())
        throw std::out_of_range("tinctra has no objects");
    const v3::ObjectCollection& objects = m_document->get_Resources().get_ObjectCollection();
    if (index >= objects.size_Object())
        throw std::out_of_range("invalid measurement index");
    return objects.get_Object(index);
}

std::wstring Tinctra3ReadAdaptor::measurementName(std::size_t index) const
{
    return objectAt(index).get_Name();
}

std::shared_ptr<ov::measurement::AnyMeasurement> Tinctra3ReadAdaptor::readMeasurement(
    std::size_t index) const
{
    // Stands outside the try block, so a bad index reaches the caller as std::out_of_range, while
    // trouble with the object's content ends in the catch below.
    const v3::Object& object = objectAt(index);
    try {
        return readObject(object);
    } catch (...) {
        // Keeps the object's name and the original exception, so one unreadable object does not
        // stop the caller from reading the others.
        return std::make_shared<ov::measurement::UnsupportedMeasurement>(
            object.get_Name(), ov::not_null<std::exception_ptr>(std::current_exception()));
    }
}

std::shared_ptr<ov::measurement::Measurement> Tinctra3ReadAdaptor::readObject(
    const v3::Object& object) const
{
    const ColorValueGroups groups = groupColorValues(object);
    // Throws when there are no groups, so an object without color values never becomes an empty
    // measurement.
    const auto instrument = commonInstrument(groups);
    auto measurement = std::make_shared<ov::measurement::Measurement>(
        ov::measurement::DeviceDescriptionPtr(instrument), object.get_Id(), object.get_Name());
    measurement->setDateTime(toTimePoint(object.get_CreationDate()));
    for (const auto& [key, values] : groups) {
        // Starts with the first value and moves only to a strictly smaller kind, so the earliest
        // of equal kinds wins. Kinds 2, 0, 0 select index 1, which the log reports as value 2.
        std::size_t selected = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (values[i]->choice < values[selected]->choice)
                selected = i;
        MIRAVEL_LOG(logger(), ::base::logging::Severity::debug)
            << L"found " << values.size() << L" alternative values for color spec \"" << key.first
            << L"\" and name "
            << (key.second ? L"\"" + *key.second + L"\"" : std::wstring(L"[unnamed]"))
            << L".Selecting value " << (selected + 1);
        measurement->addSample(readColorValue(*values[selected]));
    }
    // Needs the color samples added above, so this loop has to stay behind the one over the
    // groups.
    for (auto& gloss : readGlossSamples(object, *instrument, measurement->getSamples()))
        measurement->addSample(std::move(gloss));
    return measurement;
}

std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>
Tinctra3ReadAdaptor::commonInstrument(const ColorValueGroups& groups) const
{
    if (groups.empty())
        throw std::runtime_error("Measurement has no color samples");
    std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> common;
    for (const auto& group : groups) {
        // The first part of the key is the specification reference; the name plays no part in
        // finding the instrument.
        auto instrument = m_tables->instrumentFor(group.first.first);
        // Compares pointers, not contents, so two references agree only if the tables hand out the
        // same instrument object for both.
        if (common && common != instrument)
            throw std::runtime_error("Measurement samples refer to different instruments");
        common = std::move(instrument);
    }
    return common;
}

ov::measurement::SamplePtr Tinctra3ReadAdaptor::readColorValue(
    const v3::inner_ColorValues& value) const
{
    const std::wstring& reference = colorSpecificationOf(value);
    const ov::measurement::SpotGeometryPtr geometry = m_tables->geometryFor(reference);
    // Runs before the kind is tested, so kind 3 fails inside spectralValuesOf with its own
    // message. Kind 2 does yield values but matches neither branch below, and like kinds 4 to 13
    // it ends in the final throw.
    const std::optional<std::vector<float>> values = spectralValuesOf(value);
    std::shared_ptr<ov::measurement::Sample> sample;
    if (value.choice == 0 && values)
        sample = ov::measurement::ReflectanceSample::fromReflectanceFactor(
            m_tables->spectrumFor(reference, *values), geometry)
                     .get();
    else if (value.choice == 1 && values)
        sample = std::make_shared<ov::measurement::TransmittanceSample>(
            m_tables->spectrumFor(reference, *values), geometry);
    else
        throw std::runtime_error("unsupported sample type for color value \""
            + ov::wstring_to_latin1_strict(reference) + "\"");
    if (const auto name = valueNameOf(value))
        sample->setName(*name);
    return ov::measurement::SamplePtr(std::move(sample));
}

// Collects pointers into the object, not copies, so the groups are valid only as long as the
// document. Each group keeps file order, which settles ties between equal kinds in readObject.
ColorValueGroups groupColorValues(const v3::Object& object)
{
    ColorValueGroups groups;
    if (!object.isset_ColorValues())
        return groups;
    const v3::ColorValues& values = object.get_ColorValues();
    for (std::size_t i = 0; i < values.size_inner_ColorValues(); ++i) {
        const v3::inner_ColorValues& value = values.get_inner_ColorValues(i);
        // One value outside the range fails the whole object, even if its other values are
        // readable.
        if (value.choice < 0 || value.choice > largestColorValueKind)
            throw std::runtime_error("unsupported color value type");
        groups[ColorValueKey(colorSpecificationOf(value), valueNameOf(value))].push_back(&value);
    }
    return groups;
}

const std::wstring& colorSpecificationOf(const v3::inner_ColorValues& value)
{
    return value.get_Value().get_ColorSpecification();
}

std::optional<std::wstring> valueNameOf(const v3::inner_ColorValues& value)
{
    if (!value.get_Value().isset_Name())
        return std::nullopt;
    return value.get_Value().get_Name();
}

std::optional<std::vector<float>> spectralValuesOf(const v3::inner_ColorValues& value)
{
    if (value.choice == customSpectrumKind)
        throw std::runtime_error("unsupported spectral data type");
    // The absence of spectral values is not an error here; readColorValue decides what to do about
    // it.
    if (value.choice > customSpectrumKind)
        return std::nullopt;
    const std::vector<double>& stored = value.get_Value().values();
    // Narrows the stored doubles to float, the type that spectrumFor is given.
    return std::vector<float>(stored.begin(), stored.end());
}

} // namespace MIRAVEL::tinctra
