#pragma once

#include <Libraries/Control/Base/Controller.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace ov::measurement {
class AnyMeasurement;
}

namespace Libraries::Materials::MeasurementLists {

class Measurement;

/// The measurements a measurement view shows, one wrapper per input
/// measurement in input order; a rename of one is announced as
/// `measurementUpdated` with its index. GUI thread only.
class MeasurementList : public QObject {
    Q_OBJECT

public:
    explicit MeasurementList(
        const std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>>& measurements);
    ~MeasurementList() override;

    std::size_t getMeasurementCount() const { return m_measurements.size(); }
    /// Null past the end.
    std::shared_ptr<Measurement> getMeasurement(std::size_t index) const;

signals:
    void measurementUpdated(std::size_t index);
    void measurementAboutToBeRemoved(std::size_t index);
    void measurementRemoved();
    void runExportController(Libraries::Control::Base::ControllerPtr controller);
    void droppedSamplesDuringExport(
        std::vector<std::pair<QString, QStringList>> affectedMeasurements);

public slots:
    void onMeasurementChanged();

private:
    std::vector<std::shared_ptr<Measurement>> m_measurements;
};

} // namespace Libraries::Materials::MeasurementLists
