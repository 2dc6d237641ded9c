/*
 * Tests reading a version 2 Tinctra file through the adaptor that openTinctraFile returns. The
 * fixture is opened afresh for each test; measurements are then listed or read by index and
 * checked down to sample, geometry, aperture and illumination. The indexes follow the order that
 * the first test pins, so a change to the fixture's order affects the other tests too. Colours
 * that cannot be converted come back as unsupported measurements with an error text, while an
 * index past the end throws.
 */
#include "TinctraTestSupport.h"

#include "LumfLogCapture.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>

#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <ov/color/EigenTypes.h>

#include <gtest/gtest.h>

#include <variant>

namespace MIRAVEL::tinctra {
namespace {

using tinctra_test::errorOf;

// Holds the adaptor under test and the measurement read last.
class Tinctra2Reading : public ::testing::Test {
protected:
    void SetUp() override
    {
        adaptor = openTinctraFile(tinctra_test::fixture("v2-quality-control.xml"));
        ASSERT_NE(adaptor, nullptr);
    }

    // The returned reference points into the object owned by held. The next call replaces held, so
    // finish with one measurement before reading another.
    const ov::measurement::Measurement& read(std::size_t index)
    {
        held = adaptor->readMeasurement(index);
        const auto* measurement = dynamic_cast<const ov::measurement::Measurement*>(held.get());
        if (!measurement)
            throw std::runtime_error(
                "unsupported: " + std::string(errorOf(held).begin(), errorOf(held).end()));
        return *measurement;
    }

    std::unique_ptr<TinctraReadAdaptor> adaptor;
    std::shared_ptr<ov::measurement::AnyMeasurement> held;
};

// The two trials come at indexes 0 and 1 and their standard follows at 2. With five measurements,
// index 5 is the first one past the end and must throw.
TEST_F(Tinctra2Reading, PairsListTheirMeasurementsBeforeTheirStandard)
{
    ASSERT_EQ(adaptor->measurementCount(), 5u);
    const wchar_t* names[]
        = { L"Trial 1", L"Trial 2", L"Standard red", L"Lab only", L"Empty standard" };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(adaptor->measurementName(i), names[i]);
    try {
        adaptor->readMeasurement(5);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid measurement index");
    }
}

TEST_F(Tinctra2Reading, SpectralColourOnAnAnnularGeometryWithTheStatedAperture)
{
    const auto& standard = read(2);
    EXPECT_EQ(standard.getName(), L"Standard red");
    EXPECT_EQ(standard.getIdentifier(), L"Standard red");
    // 03:04:05.5 at -01:00 is 04:04:05.5 UTC.
    EXPECT_EQ(standard.getDateTime().time_since_epoch().count(), 15'779'378'455'000'000LL);
    EXPECT_NE(dynamic_cast<const ov::measurement::SingleAngleDeviceDescription*>(
                  &standard.getInstrument()),
        nullptr);
    ASSERT_EQ(standard.getNumSamples(), 1u);
    const auto& sample = standard.getSample(0);
    EXPECT_NE(dynamic_cast<const ov::measurement::ReflectanceSample*>(&sample), nullptr);
    EXPECT_EQ(sample.getName(), L"d/8");
    const auto& geometry
        = dynamic_cast<const ov::measurement::AnnularSpotGeometry&>(sample.getGeometry());
    // Casting to a reference throws on a wrong type, which fails the test without a separate null
    // check.
    const auto& disc
        = dynamic_cast<const ov::measurement::geometry::DiscAperture&>(*geometry.getAperture());
    EXPECT_DOUBLE_EQ(disc.getRadiusMM(), 2.5);
    EXPECT_EQ(disc.getName(), L"5.0 mm");
    const auto illumination = geometry.getIllumination();
    EXPECT_EQ(std::get<ov::measurement::StandardIllumination>(illumination),
        ov::measurement::StandardIllumination(
            ov::measurement::StandardIlluminationBase::M1_Daylight));
    ASSERT_TRUE(sample.getWavelengths().has_value());
    EXPECT_EQ(sample.getWavelengths()->size(), 3);
}

// The geometry keeps the text it was parsed from as its name, and the sample type follows the
// colour: transmittance here, reflectance in the test above.
TEST_F(Tinctra2Reading, TransmittanceOnABidirectionalGeometryNamedByItsText)
{
    const auto& trial = read(0);
    ASSERT_EQ(trial.getNumSamples(), 1u);
    EXPECT_NE(
        dynamic_cast<const ov::measurement::TransmittanceSample*>(&trial.getSample(0)), nullptr);
    const auto& geometry = trial.getSample(0).getGeometry();
    EXPECT_NE(dynamic_cast<const ov::measurement::BidirectionalSpotGeometry*>(&geometry), nullptr);
    EXPECT_EQ(geometry.getName(), L"45as15");
    EXPECT_EQ(std::get<ov::measurement::StandardIllumination>(geometry.getIllumination()),
        ov::measurement::StandardIllumination(
            ov::measurement::StandardIlluminationBase::M3_Polarized));
}

// Each failure has its own message and stays with its index. Measurement 0 is read last to show
// that the earlier failures left the adaptor usable.
TEST_F(Tinctra2Reading, UnreadableColoursBecomeUnsupportedOnTheirOwn)
{
    EXPECT_EQ(errorOf(adaptor->readMeasurement(1)),
        L"Geometry string \"no such geometry\" could not be interpreted as a bidirectional "
        L"geometry");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(3)),
        L"Reading non-spectral data from Tinctra2 not supported!");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(4)), L"Failed to identify instrument");
    // Even without an instrument the measurement keeps its name for display.
    EXPECT_EQ(adaptor->readMeasurement(4)->getName(), L"Empty standard");
    EXPECT_EQ(errorOf(adaptor->readMeasurement(0)), L"(read)");
}

TEST_F(Tinctra2Reading, MissingApertureTakesTheInstrumentDefaultWithAWarning)
{
    // Created after SetUp has opened the file and before the read, so it holds just the lines that
    // this read logs.
    const LumfLogCapture capture(base::logging::Channel(std::wstring(L"Tinctra")));
    // "Trial 2" has no aperture; it fails later, at its geometry text.
    adaptor->readMeasurement(1);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"No aperture diameter specified for geometry. Using default aperture.");
}

} // namespace
} // namespace MIRAVEL::tinctra
