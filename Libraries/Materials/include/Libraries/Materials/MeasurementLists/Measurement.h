#pragma once

#include <Libraries/Control/Base/Controller.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace ov::measurement {
class AnyMeasurement;
class Measurement;
} // namespace ov::measurement

namespace Libraries::Materials::MeasurementLists {

class MeasurementSample;

/// One listed measurement: the texts the views show and a rename that works
/// on a copy, so the loaded measurement is never changed. GUI thread only.
class Measurement : public QObject {
    Q_OBJECT

public:
    Measurement(std::shared_ptr<ov::measurement::AnyMeasurement> measurement, std::uint64_t index);
    ~Measurement() override;

    /// The edited copy, else the loaded measurement when it is supported.
    std::shared_ptr<ov::measurement::Measurement> getSupportedMeasurement() const;
    QString getDisplayName() const;
    /// "<manufacturer> <model>" (one blank only between two texts); "-" when
    /// empty or unsupported.
    QString getInstrumentText() const;
    /// The date in the system locale's short format; "-" without one.
    QString getDateText() const;
    /// Empty for a supported measurement, else "The measurement is not
    /// supported in this version of MIRAVEL." (translated).
    QString getUnsupportedText() const;
    bool isSupported() const;
    std::uint64_t getSampleCount() const;
    /// Sample `index` of the supported measurement, made now; null past the
    /// samples or for an unsupported measurement.
    std::shared_ptr<MeasurementSample> createSample(std::uint64_t index);
    /// Renames the copy (made at the first change of the name) and announces
    /// it; renaming to the loaded name before any change does nothing.
    void setName(const QString& name);

    std::uint64_t getIndex() const noexcept { return m_index; }

signals:
    void measurementChanged();
    void previewImageUpdated();
    void runExportController(Libraries::Control::Base::ControllerPtr controller);

private:
    std::uint64_t m_index;
    std::shared_ptr<ov::measurement::AnyMeasurement> m_loadedMeasurement;
    std::shared_ptr<ov::measurement::Measurement> m_editedMeasurement;
};

} // namespace Libraries::Materials::MeasurementLists
