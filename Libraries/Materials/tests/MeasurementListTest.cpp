/*
 * Checks the wrappers that present loaded measurements to a user interface: texts, dates, renaming
 * and sample colours. Small factories build one kind of measurement, with a sphere sample at index
 * 0 and a bidirectional sample at index 1, and the tests rely on that order. MeasurementList wraps
 * each loaded measurement, and a wrapper hands out its samples by index. Renames travel from a
 * wrapper's signal to the list's signal, which carries the index of the measurement.
 */
#include <Libraries/Materials/MeasurementLists/Measurement.h>
#include <Libraries/Materials/MeasurementLists/MeasurementList.h>
#include <Libraries/Materials/MeasurementLists/MeasurementSample.h>

#include "PassThroughEncoding.h"

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/UnsupportedMeasurement.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <QColor>

#include <QSignalSpy>
#include <chrono>

#include <gtest/gtest.h>

using namespace Libraries::Materials::MeasurementLists;
namespace M = ov::measurement;

namespace {

// Only the manufacturer and model set through the base class matter here, so both geometry lookups
// answer with nothing.
class TestInstrument final : public M::DeviceDescription {
public:
    std::vector<M::GeometryPtr> getGeometries(const std::wstring&) const override { return {}; }
    std::shared_ptr<const M::Geometry> getGeometry(const std::wstring&) const override
    {
        return nullptr;
    }
};

M::DeviceDescriptionPtr instrument(const std::wstring& manufacturer, const std::wstring& model)
{
    auto device = std::make_shared<TestInstrument>();
    device->setManufacturer(manufacturer);
    device->setModel(model);
    return M::DeviceDescriptionPtr(device);
}

// Passed to sphere() alone; it is the source of the "Flash" text expected for the first sample.
const M::Illumination flash = M::StandardIllumination(M::StandardIllumination::Flash);

M::geometry::AperturePtr aperture()
{
    return ov::make_not_null_shared<M::geometry::DiscAperture>(4.0, L"");
}

M::SpotGeometryPtr sphere()
{
    return M::SpotGeometryPtr(
        M::SphereGeometry::createForReflectance(0.0, aperture(), 0.0, flash).get());
}

// The angles 45 and 15 come back in the geometry text as "45.0" for the emitter and "15.0"
// aspecular for the pickup. The empty Illumination makes the illumination text of this sample
// empty.
M::SpotGeometryPtr bidirectional()
{
    return M::SpotGeometryPtr(M::BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
        45, 15, 0, aperture(), L"45as15", M::Illumination {})
                                  .get());
}

/// A reflectance sample of three values in sRGB primaries.
M::SamplePtr rgbSample(const M::SpotGeometryPtr& geometry, float r, float g, float b)
{
    ov::MatrixT<float, 3, 1> value;
    value[0] = r;
    value[1] = g;
    value[2] = b;
    // Ones on the diagonal map each channel to itself, so the three values reach the colour
    // conversion unmixed.
    ov::MatrixT<float, 3, 3> toXyz;
    for (std::size_t i = 0; i < 3; ++i)
        toXyz(i, i) = 1.0f;
    return ov::make_not_null_shared<M::ReflectanceSample>(value, toXyz, geometry);
}

// Each measurement gets two samples, and tests address them by position. The first has one channel
// above 1 and one below 0, so that a colour made from it shows how values outside the range are
// treated. No date is set here.
std::shared_ptr<M::Measurement> supported(
    const std::wstring& name, const M::DeviceDescriptionPtr& device)
{
    auto measurement = std::make_shared<M::Measurement>(device, name);
    measurement->addSample(rgbSample(sphere(), 1.2f, 0.5f, -0.1f));
    measurement->addSample(rgbSample(bidirectional(), 0, 0, 0));
    return measurement;
}

} // namespace

TEST(MeasurementList, SupportedAndUnsupportedMeasurementsAndTheirTexts)
{
    const MeasurementList list({ supported(L"first", instrument(L"Maker", L"M1")),
        std::make_shared<M::UnsupportedMeasurement>(L"second", L"unreadable") });
    ASSERT_EQ(list.getMeasurementCount(), 2u);
    // The index equals the count, so it is the first one out of range; the answer is null and not
    // an exception.
    EXPECT_EQ(list.getMeasurement(2), nullptr);

    const auto first = list.getMeasurement(0);
    EXPECT_TRUE(first->isSupported());
    EXPECT_EQ(first->getDisplayName(), "first");
    EXPECT_EQ(first->getInstrumentText(), "Maker M1");
    EXPECT_TRUE(first->getUnsupportedText().isEmpty());
    // supported() sets no date, yet the text is not the "-" placeholder, which an unsupported
    // measurement shows below.
    EXPECT_NE(first->getDateText(), "-");
    auto dated = supported(L"dated", instrument(L"", L""));
    // Midnight of 31 January 2024 plus nine hours, cast to the precision of the metadata type. The
    // expected text shows the same 9:00, so no time zone offset may be applied on the way.
    dated->setDateTime(std::chrono::time_point_cast<M::metadata::DateTime::duration>(
        std::chrono::sys_days(std::chrono::year(2024) / 1 / 31) + std::chrono::hours(9)));
    EXPECT_EQ(Measurement(dated, 0).getDateText(), "1/31/24 9:00 AM");
    EXPECT_EQ(first->getSampleCount(), 2u);
    // Samples follow the same rule as measurements: with two samples, index 2 gives null.
    EXPECT_EQ(first->createSample(2), nullptr);

    // An unsupported measurement still gets a wrapper and keeps its place in the list. Its texts
    // fall back to "-", and it has no samples, so even index 0 gives null.
    const auto second = list.getMeasurement(1);
    EXPECT_FALSE(second->isSupported());
    EXPECT_EQ(second->getSampleCount(), 0u);
    EXPECT_EQ(second->getInstrumentText(), "-");
    EXPECT_EQ(second->getDateText(), "-");
    EXPECT_EQ(second->getUnsupportedText(),
        "The measurement is not supported in this version of MIRAVEL.");
    EXPECT_EQ(second->createSample(0), nullptr);

    // With one part empty, the text is the other part alone without a stray space; with both empty
    // it is "-".
    const struct {
        std::wstring manufacturer, model;
        const char* expected;
    } instruments[] = { { L"Maker", L"", "Maker" }, { L"", L"M2", "M2" }, { L"", L"", "-" } };
    for (const auto& c : instruments) {
        const Measurement wrapper(supported(L"m", instrument(c.manufacturer, c.model)), 0);
        EXPECT_EQ(wrapper.getInstrumentText(), c.expected);
    }
}

TEST(MeasurementList, RenamesWorkOnACopyAndAreAnnounced)
{
    const auto loaded = supported(L"name", instrument(L"", L""));
    // The supported measurement sits at index 1, so the index reported later cannot be mistaken
    // for a default of 0.
    MeasurementList list({ std::make_shared<M::UnsupportedMeasurement>(L"u", L"e"), loaded });
    QSignalSpy updated(&list, &MeasurementList::measurementUpdated);
    const auto wrapper = list.getMeasurement(1);
    QSignalSpy changed(wrapper.get(), &Measurement::measurementChanged);

    // The name equals the loaded one, so nothing is announced.
    wrapper->setName("name");
    EXPECT_EQ(changed.count(), 0);
    wrapper->setName("renamed");
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated[0][0].value<std::size_t>(), 1u);
    EXPECT_EQ(wrapper->getDisplayName(), "renamed");
    // The first real change replaces the wrapper's measurement by a copy. The loaded object keeps
    // its old name, and other holders of it see no change.
    EXPECT_EQ(loaded->getName(), L"name");
    EXPECT_NE(wrapper->getSupportedMeasurement(), loaded);
    wrapper->setName("renamed");
    EXPECT_EQ(changed.count(), 2) << "after the first change every rename is announced";

    // The list's signal stood at 1 before the repeated rename above. A total of 2 means that just
    // one of the two calls since then reached it.
    list.getMeasurement(0)->setName("other");
    EXPECT_EQ(updated.count(), 2);
}

TEST(MeasurementList, SampleTextsAndColours)
{
    Measurement wrapper(supported(L"m", instrument(L"", L"")), 0);
    const auto sphereSample = wrapper.createSample(0);
    ASSERT_NE(sphereSample, nullptr);
    EXPECT_EQ(sphereSample->getGeometryText(),
        QString("Sphere, Specular included, 0.0") + QChar(0x00B0) + " Pickup");
    EXPECT_EQ(sphereSample->getIlluminationText(), "Flash");
    // Tests for a null string, which is stricter than an empty one.
    EXPECT_TRUE(sphereSample->getSampleName().isNull());
    EXPECT_EQ(sphereSample->getDescription(),
        "Uniform " + QString::fromStdWString(sphereSample->getSample()->getGeometry().getName())
            + " Flash");

    const auto bidirectionalSample = wrapper.createSample(1);
    EXPECT_EQ(bidirectionalSample->getGeometryText(),
        QString("45.0") + QChar(0x00B0) + " Emitter, 15.0" + QChar(0x00B0)
            + " aspecular Pickup, Uniplanar");
    EXPECT_TRUE(bidirectionalSample->getIlluminationText().isEmpty());

    const auto encoding = std::make_shared<Libraries::Materials::test::PassThroughEncoding>();
    // The channels 1.2, 0.5 and -0.1 are limited to 0..1 and scaled to 255: 1.2 gives 255, 0.5
    // gives 127.5 and rounds to 128, and -0.1 gives 0.
    const QVariant colour = sphereSample->getColor(encoding, 0, 0);
    ASSERT_TRUE(colour.canConvert<QColor>()) << colour.toString().toStdString();
    EXPECT_EQ(colour.value<QColor>(), QColor(255, 128, 0, 255));
    // Without an encoding the variant holds the text "-" and not a colour, so a caller has to
    // check which of the two it received.
    EXPECT_EQ(sphereSample->getColor(nullptr, 0, 0).toString(), "-");

    // A spot sample previews as one swatch filling the requested square.
    const QPixmap preview = sphereSample->getPreviewPixmap(encoding, 40);
    EXPECT_EQ(preview.size(), QSize(40, 40));
    EXPECT_EQ(preview.toImage().pixel(20, 20), qRgba(255, 128, 0, 255));
}
