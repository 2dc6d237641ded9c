/*
 * Tests reading a version 3 Tinctra file at three levels. The fixture tests read whole objects
 * through the adaptor, and one of them looks into the tables that map a colour specification to
 * its instrument, geometry and wavelengths. A further test builds a document from a string held in
 * memory, and the last ones call the text parsers for apertures and gloss angles directly. Log
 * lines are part of the expected behaviour, so several tests capture and count them.
 */
#include "TinctraTestSupport.h"

#include "LumfLogCapture.h"
#include "import/Tinctra3ReadAdaptor.h"
#include "import/Tinctra3Resolution.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <ov/color/EigenTypes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace MIRAVEL::tinctra {
namespace {

using tinctra_test::errorOf;

// Opens the fixture anew for each test. Opening it already logs two lines, so the place where a
// test starts its capture matters.
class Tinctra3Reading : public ::testing::Test {
protected:
    void SetUp() override
    {
        adaptor = openTinctraFile(tinctra_test::fixture("v3-objects.xml"));
        ASSERT_NE(adaptor, nullptr);
    }

    std::unique_ptr<TinctraReadAdaptor> adaptor;
};

// The object offers two alternative colour values under one specification, and one of them must be
// chosen. With the two gloss readings that makes three samples, not four.
TEST_F(Tinctra3Reading, SmallestValueKindOfAGroupMakesOneSampleOverTheRange)
{
    // Starts after SetUp, so the two lines logged on opening are not counted below.
    const LumfLogCapture capture(base::logging::Channel(std::wstring(L"Tinctra")));
    const auto held = adaptor->readMeasurement(0);
    const auto* measurement = dynamic_cast<const ov::measurement::Measurement*>(held.get());
    ASSERT_NE(measurement, nullptr) << errorOf(held);
    EXPECT_EQ(measurement->getIdentifier(), L"o1");
    EXPECT_EQ(measurement->getName(), L"Reflectance and Lab");
    ASSERT_EQ(measurement->getNumSamples(), 3u);
    const auto& reflectance = measurement->getSample(0);
    ASSERT_NE(dynamic_cast<const ov::measurement::ReflectanceSample*>(&reflectance), nullptr);
    const auto wavelengths = reflectance.getWavelengths();
    ASSERT_TRUE(wavelengths.has_value());
    // Fixes the size before the loop indexes the array. The wavelengths run from 400 in steps of
    // 10, so the last one, at index 30, is 700.
    ASSERT_EQ(wavelengths->size(), 31);
    for (Eigen::Index i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ((*wavelengths)[i], 400.0f + 10.0f * static_cast<float>(i));
    EXPECT_EQ(std::get<ov::measurement::StandardIllumination>(
                  reflectance.getGeometry().getIllumination()),
        ov::measurement::StandardIllumination(ov::measurement::StandardIlluminationBase::LED));
    EXPECT_EQ(measurement->getInstrument().getCalibrationStandard(), L"Tile 9");

    // Both gloss readings at 60 degrees share the instrument's one geometry
    // and the aperture of the colour sample.
    const auto& gloss
        = dynamic_cast<const ov::measurement::GlossSample&>(measurement->getSample(1));
    EXPECT_NEAR(gloss.getGeometry().getGlossAngle(), 60.0, 1e-9);
    EXPECT_NEAR(gloss.getGlossValue(), 55.5f, 1e-3f);
    // Compares addresses: both gloss samples must refer to one geometry object, not to equal
    // copies.
    EXPECT_EQ(&measurement->getSample(2).getGeometry(), &gloss.getGeometry());
    EXPECT_TRUE(gloss.getGeometry().getAperture()->isSameAperture(
        *reflectance.getGeometry().getAperture()));

    const auto lines = capture.lines();
    // The choice between the alternatives is reported exactly once, and reading the gloss values
    // logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
        L"found 2 alternative values for color spec \"sphere\" and name [unnamed].Selecting value "
        L"2");
}

// Each index fails for a different reason, and each must leave the others readable. The range of
// "falling" yields no wavelengths, which cannot match its 31 values.
TEST_F(Tinctra3Reading, ObjectsThatCannotBeReadAreUnsupported)
{
    const auto falling = adaptor->readMeasurement(1);
    EXPECT_EQ(errorOf(falling),
        L"wavelength range of color specification \"falling\" gives 0 wavelengths for 31 values");
    EXPECT_EQ(falling->getName(), L"Falling range");
    EXPECT_EQ(
        errorOf(adaptor->readMeasurement(2)), L"gloss value does not have geometry information");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(3)),
        L"unsupported sample type for color value \"sphere\"");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(4)),
        L"Measurement samples refer to different instruments");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(5)), L"Measurement has no color samples");
    try {
        // Six objects make index 6 the first invalid one; asking for a name throws just as reading
        // does.
        adaptor->measurementName(6);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid measurement index");
    }
}

// Looks at the resolution tables directly, as sharing is a matter of pointer identity. An
// instrument can be found where a geometry cannot: "strange" has the former but not the latter.
TEST_F(Tinctra3Reading, SpecificationsWithTheSameDeviceShareOneInstrument)
{
    // The cast reaches tables() on the concrete adaptor, and throws if the file was opened with
    // another type.
    const auto& tables = dynamic_cast<const Tinctra3ReadAdaptor&>(*adaptor).tables();
    EXPECT_EQ(tables.instrumentFor(L"sphere"), tables.instrumentFor(L"falling"));
    EXPECT_EQ(tables.instrumentFor(L"sphere")->getNumGeometries(), 2u);
    EXPECT_NE(tables.instrumentFor(L"other"), tables.instrumentFor(L"sphere"));
    // A device stating the model only matches the first instrument with it.
    EXPECT_EQ(tables.instrumentFor(L"strange"), tables.instrumentFor(L"other"));
    try {
        tables.geometryFor(L"strange");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No geometry for \"strange\"");
    }
    EXPECT_THROW(tables.spectrumFor(L"strange", { 1.0f }), std::runtime_error);
    // One value spans no range: no wavelength for it, so no spectrum.
    try {
        tables.spectrumFor(L"other", { 0.5f });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
            "wavelength range of color specification \"other\" gives 0 wavelengths for 1 values");
    }
    // With 31 values the count fits the range of "other", which ends at 700.
    const ov::Spectrum one = tables.spectrumFor(L"other", std::vector<float>(31, 0.5f));
    EXPECT_EQ(one.wavelengths.size(), 31u);
    EXPECT_EQ(one.wavelengths.back(), 700.0f);
}

// Opens the file a second time because SetUp did so before the capture existed. The unknown kind
// does not stop the file from opening; it leaves "strange" without a geometry.
TEST_F(Tinctra3Reading, UnknownGeometryKindIsLoggedWhenTheFileOpens)
{
    const LumfLogCapture capture(base::logging::Channel(std::wstring(L"Tinctra")));
    adaptor = openTinctraFile(tinctra_test::fixture("v3-objects.xml"));
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"unknown geometry type.");
    EXPECT_EQ(lines[1], L"Failed to identify geometry for color specification \"strange\"");
}

TEST(Tinctra3Document, WithoutObjectsEveryIndexSaysSo)
{
    v3::Tinctra empty;
    // Supplies the XML from memory by filling the members that a file reader would fill. m_open
    // must be set as well, since unmarshalDocument refuses a reader that is not open.
    struct Content : xmlbind::c_xml_reader {
        Content()
        {
            m_content = "<Tinctra Version=\"3\"><Resources/></Tinctra>";
            m_open = true;
        }
    };
    auto document = std::make_unique<v3::Tinctra>();
    ASSERT_EQ(document->unmarshal(Content()), xmlbind::ELMX_OK);
    // The adaptor takes over the document, so unmarshalling has to be finished and checked before
    // this.
    const Tinctra3ReadAdaptor adaptor(std::move(document));
    EXPECT_EQ(adaptor.measurementCount(), 0u);
    // Index 0 is past the end here too, and the message says that there are no objects instead of
    // calling the index invalid.
    for (std::size_t index : { std::size_t(0), std::size_t(3) }) {
        try {
            adaptor.readMeasurement(index);
            FAIL() << "no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "tinctra has no objects");
        }
    }
}

// The number is a diameter, so "4" gives a radius of 2.0. A bare number gets the name "4.0 mm",
// while "4 mm" keeps its own text. One plus sign after a blank is accepted, two are not.
TEST(Tinctra3Resolution, ApertureTexts)
{
    const LumfLogCapture capture(base::logging::Channel(std::wstring(L"Tinctra")));
    const auto plain = apertureFromText(L"4");
    ASSERT_NE(plain, nullptr);
    EXPECT_DOUBLE_EQ(plain->getRadiusMM(), 2.0);
    EXPECT_EQ(plain->getName(), L"4.0 mm");
    const auto named = apertureFromText(L"4 mm");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getName(), L"4 mm");
    ASSERT_NE(apertureFromText(L" +4"), nullptr);
    EXPECT_EQ(apertureFromText(L"++4"), nullptr);
    EXPECT_EQ(apertureFromText(L""), nullptr);
    // Taken before the fallback below, so whatever that logs does not enter the count.
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Cannot interpret \"++4\" as aperture diameter");

    // On a sphere description without geometries the text falls to the
    // instrument's default.
    const ov::measurement::SphereDeviceDescription sphere;
    // "SAV" is not a number, which leads to the default of 15 mm.
    const auto fallback = resolveAperture(sphere, L"SAV");
    ASSERT_NE(fallback, nullptr);
    EXPECT_DOUBLE_EQ(fallback->getDiameterMM(), 15.0);
}

// A number at the start is read and the rest ignored, so "60 deg" gives 60. Text before the number
// gives no result at all.
TEST(Tinctra3Resolution, GlossAnglesMustStartTheMethodText)
{
    EXPECT_EQ(leadingNumber(L"60 deg")->first, 60.0);
    EXPECT_FALSE(leadingNumber(L"deg 60").has_value());
}

} // namespace
} // namespace MIRAVEL::tinctra
