/*
 * Wraps loaded measurements in order and passes on their signals. A wrapper's index is its
 * position in the list, which lets a change be reported by index alone. Export requests travel
 * from sample to measurement to this list.
 */
#include <Libraries/Materials/MeasurementLists/MeasurementList.h>

#include <Libraries/Control/Messages/MetaTypes.h>
#include <Libraries/Materials/MeasurementLists/Measurement.h>

namespace Libraries::Materials::MeasurementLists {

namespace {

/// The argument types of the signals, by the names the signals give them,
/// so that queued connections and signal spies can carry them.
void registerMetaTypes()
{
    // The initializer of a static local runs once, so repeated construction of lists does not
    // register again.
    static const bool registered = [] {
        qRegisterMetaType<std::size_t>("std::size_t");
        Libraries::Control::registerMetaTypes();
        return true;
    }();
    (void)registered;
}

} // namespace

MeasurementList::MeasurementList(
    const std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>>& measurements)
{
    registerMetaTypes();
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        auto wrapper = std::make_shared<Measurement>(measurements[i], i);
        // Connected before the push_back, which moves from `wrapper` and leaves it empty.
        connect(wrapper.get(), &Measurement::measurementChanged, this,
            &MeasurementList::onMeasurementChanged);
        connect(wrapper.get(), &Measurement::runExportController, this,
            &MeasurementList::runExportController);
        m_measurements.push_back(std::move(wrapper));
    }
}

MeasurementList::~MeasurementList() = default;

std::shared_ptr<Measurement> MeasurementList::getMeasurement(std::size_t index) const
{
    return index < m_measurements.size() ? m_measurements[index] : nullptr;
}

void MeasurementList::onMeasurementChanged()
{
    // sender() is set only while a signal is being delivered; a direct call would find null and
    // emit nothing.
    if (const auto* measurement = qobject_cast<const Measurement*>(sender()))
        emit measurementUpdated(static_cast<std::size_t>(measurement->getIndex()));
}

} // namespace Libraries::Materials::MeasurementLists
