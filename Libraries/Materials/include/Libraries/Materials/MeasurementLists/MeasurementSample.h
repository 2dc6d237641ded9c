#pragma once

#include <Libraries/Control/Base/Controller.h>

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace ov::measurement {
class Sample;
}
namespace lumf::resource {
class ColorSpaceNonlinear;
}

namespace Libraries::Materials::MeasurementLists {

/// One sample of a listed measurement with the texts and colour the
/// measurement views show. Made per request; GUI thread only.
class MeasurementSample : public QObject {
    Q_OBJECT

public:
    using SamplePtr = std::shared_ptr<const ov::measurement::Sample>;
    using EncodingPtr = std::shared_ptr<const lumf::resource::ColorSpaceNonlinear>;

    MeasurementSample(SamplePtr sample, std::uint64_t index);
    ~MeasurementSample() override;

    /// "<angle> Gloss", or "Texture <geometry>" / "Uniform <geometry>" with
    /// the illumination after a blank; in ""<name>" (<text>)" when the sample
    /// has a name.
    QString getDescription() const;
    /// The parts of the geometry joined by ", " ("Sphere, Specular included,
    /// 0.0° Pickup", "45.0° Emitter, 15.0° aspecular Pickup, Uniplanar").
    QString getGeometryText() const;
    /// The standard illumination's name; empty for any other.
    QString getIlluminationText() const;
    /// The explicit name; a null string without one.
    QString getSampleName() const;
    /// The QColor of the value at (row, column) in sRGB under D65 through
    /// `target`; the text "-" when it cannot be converted (gloss samples).
    QVariant getColor(const EncodingPtr& target, std::size_t row, std::size_t column) const;
    /// The sample's preview at edge x edge (fitted to its physical aspect
    /// ratio) through `target` under D65; null when it has none.
    QPixmap getPreviewPixmap(const EncodingPtr& target, int edge) const;

    const SamplePtr& getSample() const noexcept { return m_sample; }
    std::uint64_t getIndex() const noexcept { return m_index; }

signals:
    void runExportController(Libraries::Control::Base::ControllerPtr controller);

private:
    SamplePtr m_sample;
    std::uint64_t m_index;
};

} // namespace Libraries::Materials::MeasurementLists
