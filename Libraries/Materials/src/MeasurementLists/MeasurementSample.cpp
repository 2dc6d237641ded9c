/*
 * Describes one measurement sample in words and converts its values to a colour or preview image.
 * The texts are built by testing the concrete class of the sample or its geometry, with the
 * geometry's own name as fallback. Colour and preview both use the D65 illuminant, so they are
 * produced under the same light. The wrapped sample is shared, not copied, and is used without a
 * null test.
 */
#include <Libraries/Materials/MeasurementLists/MeasurementSample.h>

#include <Libraries/Materials/Thumbnails/CombinedThumbnails.h>

#include <lumf/resource/ColorSpaceNonlinear.h>
#include <lumf/resource/DisplayConversion.h>
#include <lumf/resource/MeasurementSamples.h>
#include <lumf/resource/TargetColorSpace.h>

#include <ov/measurement/AnnularGeometry.h>
#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/Sample.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/StandardEnumerations.h>

#include <QColor>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <variant>

namespace Libraries::Materials::MeasurementLists {

namespace {

QString angleText(double degrees)
{
    return QString::number(degrees, 'f', 1) + QChar(0x00B0);
}

/// The angle of a direction from the normal, in degrees.
double angleFromNormal(double z)
{
    // `z` is the third component of a unit vector, so its arc cosine is the angle to the normal: 1
    // gives 0 degrees, 0 gives 90. Outside -1 to 1 the result is not a number.
    return std::fmod(std::acos(z) * 180.0 / std::numbers::pi, 360.0);
}

int toByte(float value)
{
    // Written so that a value that is not a number fails the first comparison and becomes 0.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<int>(clamped * 255.0f + 0.5f);
}

} // namespace

MeasurementSample::MeasurementSample(SamplePtr sample, std::uint64_t index)
    : m_sample(std::move(sample))
    , m_index(index)
{
}

MeasurementSample::~MeasurementSample() = default;

QString MeasurementSample::getDescription() const
{
    const ov::measurement::Geometry& geometry = m_sample->getGeometry();
    const QString geometryName = QString::fromStdWString(geometry.getName());
    QString text;
    // Gloss samples are described by their angle alone; the texture or uniform distinction and the
    // illumination are left out for them.
    if (const auto* gloss = dynamic_cast<const ov::measurement::GlossSample*>(m_sample.get())) {
        text = tr("%1 Gloss")
                   .arg(QString::fromStdWString(gloss->getGeometry().getGlossAngleString()));
    } else {
        text = m_sample->isSpatial() ? tr("Texture %1").arg(geometryName)
                                     : tr("Uniform %1").arg(geometryName);
        const QString illumination = getIlluminationText();
        if (!illumination.isEmpty())
            text += QStringLiteral(" ") + illumination;
    }
    const QString name = getSampleName();
    // A null name means that the sample has no explicit one. The two-argument arg() fills both
    // places in one pass, so a "%2" inside the name is not taken for a placeholder.
    if (!name.isNull())
        text = tr("\"%1\" (%2)").arg(name, text);
    return text;
}

QString MeasurementSample::getGeometryText() const
{
    namespace M = ov::measurement;
    const M::Geometry& geometry = m_sample->getGeometry();
    QStringList parts;
    if (const auto* sphere = dynamic_cast<const M::SphereGeometry*>(&geometry)) {
        parts << tr("Sphere");
        // Transmission is tested first, so the specular setting is not mentioned for it. A
        // reflecting sphere viewed at 8 degrees with the specular part included reads "Sphere,
        // Specular included, 8.0° Pickup".
        if (sphere->isForTransmission())
            parts << tr("Total Transmission");
        else if (sphere->isSpecularIncluded())
            parts << tr("Specular included");
        else if (sphere->isSpecularExcluded())
            parts << tr("Specular excluded");
        parts << tr("%1 Pickup").arg(angleText(angleFromNormal(sphere->getViewDirection()[2])));
    } else if (const auto* gloss = dynamic_cast<const M::GlossGeometry*>(&geometry)) {
        parts << QString::fromStdWString(gloss->getGlossAngleString());
    } else if (const auto* bidirectional
        = dynamic_cast<const M::BidirectionalGeometry*>(&geometry)) {
        // Only parallel transmission is shown without angles; other transmission geometries get
        // the same angle text as reflection.
        if (bidirectional->isForTransmission() && bidirectional->isParallel()) {
            parts << tr("Direct Transmission");
        } else {
            // The angles are emitter, aspecular pickup and azimuth, in that order. 45, 15 and a
            // coplanar geometry give "45.0° Emitter, 15.0° aspecular Pickup, Uniplanar"; the
            // azimuth appears only when the geometry is not coplanar.
            const std::array<double, 3> angles = bidirectional->getThetaAspecularCoordinates();
            parts << tr("%1 Emitter").arg(angleText(angles[0]));
            parts << tr("%1 aspecular Pickup").arg(angleText(angles[1]));
            parts << (bidirectional->isCoplanar() ? tr("Uniplanar")
                                                  : tr("%1 azimuth").arg(angleText(angles[2])));
        }
    } else if (const auto* annular = dynamic_cast<const M::AnnularGeometry*>(&geometry)) {
        parts << tr("%1 Annular emitter").arg(angleText(annular->getLightAngle()));
        parts << tr("%1 Pickup").arg(angleText(annular->getViewAngle()));
    } else if (const auto* diffuse = dynamic_cast<const M::DiffuseOrthoImageGeometry*>(&geometry)) {
        parts << tr("Diffuse");
        parts << tr("%1 Pickup").arg(angleText(angleFromNormal(diffuse->getViewDirection()[2])));
    } else {
        parts << QString::fromStdWString(geometry.getName());
    }
    return parts.join(QStringLiteral(", "));
}

QString MeasurementSample::getIlluminationText() const
{
    // Indexed by the code of the standard illumination, so the order must follow that enumeration.
    // QT_TR_NOOP only marks the texts for translation; tr() looks them up at run time.
    static const char* const names[]
        = { QT_TR_NOOP("M0"), QT_TR_NOOP("M1"), QT_TR_NOOP("M2"), QT_TR_NOOP("M3"),
              QT_TR_NOOP("Flash"), QT_TR_NOOP("LED"), QT_TR_NOOP("Ambient"), QT_TR_NOOP("Custom") };
    const ov::measurement::Illumination illumination = m_sample->getGeometry().getIllumination();
    const auto* standard = std::get_if<ov::measurement::StandardIllumination>(&illumination);
    // An illumination that is not a standard one, or has an unknown code, gives an empty text,
    // which getDescription() leaves out. The test also keeps the index within the table.
    if (!standard || !standard->isKnownValue())
        return {};
    return tr(names[static_cast<std::size_t>(standard->value())]);
}

QString MeasurementSample::getSampleName() const
{
    return m_sample->hasExplicitName() ? QString::fromStdWString(m_sample->getName()) : QString();
}

// Returns a QColor, or the text "-" whenever there is no colour to show: no target encoding, a
// gloss sample, no channels, or a failed conversion.
QVariant MeasurementSample::getColor(
    const EncodingPtr& target, std::size_t row, std::size_t column) const
{
    namespace M = ov::measurement;
    const QVariant none(QStringLiteral("-"));
    if (!target || dynamic_cast<const M::GlossSample*>(m_sample.get()))
        return none;
    try {
        const auto* reflectance = dynamic_cast<const M::ReflectanceSample*>(m_sample.get());
        // Reflectance samples are asked for the reflectance factor instead of their stored value,
        // so that the conversion starts from one kind of quantity for them.
        const ov::RowVectorXf values = reflectance
            ? reflectance->getValueAsReflectanceFactor(row, column)
            : m_sample->getValue(row, column);
        const auto channels = static_cast<std::size_t>(values.size());
        if (channels == 0)
            return none;
        const lumf::resource::ColorSpecPtr spec
            = lumf::resource::colorSpecFromSampleColorSpecification(
                m_sample->getColorSpecification());
        const lumf::resource::TargetColorSpace space = lumf::resource::sRGBSpaceForIlluminant(
            lumf::resource::Illuminant(lumf::resource::Illuminant::D65),
            lumf::resource::TargetColorSpace::exactForSpectral);
        std::array<float, 3> rgb {};
        // The conversion gets pointers into `values`, which therefore has to stay alive until the
        // call returns.
        const bool converted = lumf::resource::transformToColorSpaceNonlinear(*target,
            { values.data(), channels, values.data() + channels }, { rgb.data(), 3 }, spec, space,
            0);
        if (!converted)
            return none;
        return QVariant::fromValue(QColor(toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]), 255));
    } catch (const std::exception&) {
        // A sample whose values or colour specification cannot be read.
        return none;
    }
}

QPixmap MeasurementSample::getPreviewPixmap(const EncodingPtr& target, int edge) const
{
    // Without a thumbnail the result is a null pixmap, which the caller has to expect.
    const Thumbnails::ThumbnailPtr thumbnail = Thumbnails::createSamplesThumbnail({ m_sample });
    if (!thumbnail)
        return {};
    return thumbnail->toPixmap(
        QSize(edge, edge), target, lumf::resource::Illuminant(lumf::resource::Illuminant::D65));
}

} // namespace Libraries::Materials::MeasurementLists
