/*
 * Wraps one loaded measurement for display and renaming. The loaded object may be null or of a
 * kind that is not supported; name and sample count are then still answered as far as possible,
 * while instrument, date and samples need a supported one. Once m_editedMeasurement is set, it
 * takes precedence over the loaded object for all of these but the sample count.
 */
#include <Libraries/Materials/MeasurementLists/Measurement.h>

#include <Libraries/Materials/MeasurementLists/MeasurementSample.h>

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Measurement.h>

#include <QDateTime>
#include <QLocale>

namespace Libraries::Materials::MeasurementLists {

Measurement::Measurement(
    std::shared_ptr<ov::measurement::AnyMeasurement> measurement, std::uint64_t index)
    : m_index(index)
    , m_loadedMeasurement(std::move(measurement))
{
}

Measurement::~Measurement() = default;

std::shared_ptr<ov::measurement::Measurement> Measurement::getSupportedMeasurement() const
{
    if (m_editedMeasurement)
        return m_editedMeasurement;
    return std::dynamic_pointer_cast<ov::measurement::Measurement>(m_loadedMeasurement);
}

QString Measurement::getDisplayName() const
{
    if (m_editedMeasurement)
        return QString::fromStdWString(m_editedMeasurement->getName());
    return m_loadedMeasurement ? QString::fromStdWString(m_loadedMeasurement->getName())
                               : QString();
}

QString Measurement::getInstrumentText() const
{
    const auto measurement = getSupportedMeasurement();
    if (!measurement)
        return QStringLiteral("-");
    const std::wstring manufacturer = measurement->getInstrument().getManufacturer();
    const std::wstring model = measurement->getInstrument().getModel();
    // If just one part is set, the plain concatenation yields that part without a stray space; if
    // both are empty, the text is empty and becomes "-".
    const std::wstring text = !manufacturer.empty() && !model.empty() ? manufacturer + L" " + model
                                                                      : manufacturer + model;
    return text.empty() ? QStringLiteral("-") : QString::fromStdWString(text);
}

QString Measurement::getDateText() const
{
    const auto measurement = getSupportedMeasurement();
    if (!measurement)
        return QStringLiteral("-");
    const auto ticks = measurement->getDateTime().time_since_epoch().count();
    // Zero stands for "no date", so the epoch itself cannot be shown.
    if (ticks == 0)
        return QStringLiteral("-");
    // 100 ns ticks since 1970-01-01 UTC.
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ticks / 10000));
    return QLocale::system().toString(dateTime, QLocale::ShortFormat);
}

QString Measurement::getUnsupportedText() const
{
    if (isSupported())
        return {};
    return tr("The measurement is not supported in this version of MIRAVEL.");
}

bool Measurement::isSupported() const
{
    return std::dynamic_pointer_cast<ov::measurement::Measurement>(m_loadedMeasurement) != nullptr;
}

std::uint64_t Measurement::getSampleCount() const
{
    return m_loadedMeasurement ? m_loadedMeasurement->getNumSamples() : 0;
}

// Makes a new wrapper on each call and keeps no reference to it, so the caller owns it. Returns
// null for an index past the end, and for an unsupported measurement even if getSampleCount() is
// not zero.
std::shared_ptr<MeasurementSample> Measurement::createSample(std::uint64_t index)
{
    const auto measurement = getSupportedMeasurement();
    if (!measurement || index >= measurement->getNumSamples())
        return nullptr;
    auto sample = std::make_shared<MeasurementSample>(
        measurement->getSamples()[static_cast<std::size_t>(index)].get(), index);
    connect(sample.get(), &MeasurementSample::runExportController, this,
        &Measurement::runExportController);
    return sample;
}

void Measurement::setName(const QString& name)
{
    const std::wstring text = name.toStdWString();
    // Setting the loaded name again on an unedited measurement neither creates an edited one nor
    // emits a signal. Once there is an edited measurement, a call writes to it and emits even if
    // the text is the same.
    if (!m_editedMeasurement && m_loadedMeasurement && text != m_loadedMeasurement->getName()) {
        if (const auto supported
            = std::dynamic_pointer_cast<ov::measurement::Measurement>(m_loadedMeasurement))
            m_editedMeasurement = supported->clone().get();
    }
    if (m_editedMeasurement) {
        m_editedMeasurement->setName(text);
        emit measurementChanged();
    }
}

} // namespace Libraries::Materials::MeasurementLists
