/*
 * Tests how measurement, instrument and geometry nodes of a LUMF file become measurement objects.
 * One fixture file is opened for the whole suite, and the tests pick nodes from it by path and
 * pass them to the readers. A measurement that cannot be read is expected back as an
 * UnsupportedMeasurement with an error text, leaving its neighbours readable, whereas a gap in the
 * enumeration makes the whole read throw. Geometries are also read on their own, where failures
 * show up as exceptions.
 */
#include <lumf/LumfFile.h>
#include <lumf/measurement/InstrumentNodeReader.h>
#include <lumf/measurement/MeasurementNodeReader.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MeasurementNodes.h>

#include <ov/color/Spectrum.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/UnsupportedMeasurement.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace lumf {
namespace {

using ov::measurement::AnyMeasurement;
using ov::measurement::Measurement;
using ov::measurement::UnsupportedMeasurement;

// The tests share one open file and only read from it, so they do not depend on the order they run
// in. Static helpers reach the nodes and run the readers.
class MeasurementNodes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        file = std::make_shared<LumfFile>(TINCTRA_MEASUREMENT_FIXTURE, false, true, false);
    }
    // Drops the suite's hold on the file here instead of leaving it to static destruction at
    // program exit.
    static void TearDownTestSuite() { file.reset(); }

    // Finds a node and checks its type in one step: a missing node and one of another type both
    // throw with the path in the message. It throws because the ASSERT macros cannot be used in a
    // function that returns a value.
    template <class T> static const T& node(const std::string& path)
    {
        auto* found = dynamic_cast<T*>(LumfBaseNode::resolvePath(file->getRootNode(), path));
        if (!found)
            throw std::runtime_error("fixture lacks " + path);
        return *found;
    }

    // Uses a reader set to the highest supported version, so refusals by version come from the
    // nodes and not from a lower limit chosen by the test.
    static std::vector<std::shared_ptr<AnyMeasurement>> readAll(const std::string& path)
    {
        return MeasurementNodeReader(MeasurementNodeReader::supportedVersion())
            .readMeasurements(node<MeasurementEnumerationNode>(path));
    }

    // Reads one geometry without a measurement around it, so that an error reaches the test as an
    // exception instead of an UnsupportedMeasurement.
    static std::shared_ptr<const ov::measurement::Geometry> geometry(const std::string& name)
    {
        return InstrumentNodeReader(MeasurementNodeReader::supportedVersion())
            .readGeometry(node<LumfMeasurementGeometryNode>("geometries/" + name));
    }

    // Returns the message so that a test can compare it directly; "no error" makes an unexpected
    // success visible in the failure output. Only runtime_error is caught: an out_of_range is a
    // logic_error and would pass through and fail the test.
    static std::string geometryError(const std::string& name)
    {
        try {
            geometry(name);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }

    static std::shared_ptr<LumfFile> file;
};

std::shared_ptr<LumfFile> MeasurementNodes::file;

// Path of the enumeration node; appending "/0" or "/7" addresses a single measurement in it.
const std::string measurements = "com.orvane.Materials/m/com.orvane.Measurements";

// Gives "(read)" for whatever is not an UnsupportedMeasurement. That includes a null pointer, so
// tests that need a real measurement check the type as well.
std::wstring errorOf(const std::shared_ptr<AnyMeasurement>& measurement)
{
    const auto* unsupported = dynamic_cast<const UnsupportedMeasurement*>(measurement.get());
    return unsupported ? unsupported->getErrorMessage() : L"(read)";
}

// Pins the version the other tests rely on: a 1.9.0 node has to be newer than this one to be
// refused.
TEST_F(MeasurementNodes, SupportedVersionIsTheFeatureTablesHighest)
{
    const LumfVersion version = MeasurementNodeReader::supportedVersion();
    EXPECT_EQ(version.toString(true), L"1.8.0");
}

// Mixes good and bad entries in one enumeration. Entries 0 and 2 must be read although 1 and 3
// fail, which shows that an error stays with its own measurement.
TEST_F(MeasurementNodes, EachMeasurementIsReadOrUnsupportedOnItsOwn)
{
    // Checked first, since the helpers go through the root node of the open file.
    ASSERT_TRUE(file->isOpen());
    const auto read = readAll(measurements);
    ASSERT_EQ(read.size(), 8u);
    const auto* first = dynamic_cast<const Measurement*>(read[0].get());
    // Printing the error text tells why an entry was refused when the cast fails.
    ASSERT_NE(first, nullptr) << errorOf(read[0]);
    EXPECT_EQ(first->getName(), L"first");
    EXPECT_EQ(first->getNumSamples(), 2u);
    EXPECT_EQ(first->getDateTime().time_since_epoch().count(), 16148343670000000LL);
    EXPECT_EQ(first->getInstrument().getModel(), L"M1");

    // The third sample's "Value" names no resource: only its measurement fails.
    EXPECT_NE(dynamic_cast<const UnsupportedMeasurement*>(read[1].get()), nullptr);
    EXPECT_EQ(read[1]->getName(), L"second");
    EXPECT_NE(dynamic_cast<const Measurement*>(read[2].get()), nullptr) << errorOf(read[2]);

    EXPECT_EQ(errorOf(read[3]), L"measurement node version 1.9.0 is not supported");
    // The name is still available although the version was refused, so a user can be told which
    // measurement is affected.
    EXPECT_EQ(read[3]->getName(), L"future");
    EXPECT_EQ(errorOf(read[6]), L"unsupported device spec node type");
    EXPECT_EQ(errorOf(read[7]), L"invalid instrument node link");
    EXPECT_EQ(read[7]->getName(), L"Unnamed");
}

// Compares addresses, not contents: equal but separate descriptions would fail. Both measurements
// come from one readAll call, so the sharing is tested within a single read.
TEST_F(MeasurementNodes, MeasurementsLinkingOneDeviceSpecShareItsDescription)
{
    const auto read = readAll(measurements);
    const auto* first = dynamic_cast<const Measurement*>(read[0].get());
    const auto* third = dynamic_cast<const Measurement*>(read[2].get());
    // Stops before the dereferences below if either measurement was not read.
    ASSERT_TRUE(first && third);
    EXPECT_EQ(&first->getInstrument(), &third->getInstrument());
    // A sample whose geometry lies inside the instrument holds the
    // instrument's own geometry object; one from elsewhere its own.
    const auto& instrument = dynamic_cast<const ov::measurement::FixedGeometryDeviceDescription&>(
        first->getInstrument());
    EXPECT_EQ(&first->getSample(0).getGeometry(), instrument.getGeometries()[0].get().get());
    EXPECT_NE(&first->getSample(1).getGeometry(), instrument.getGeometries()[0].get().get());
    ASSERT_NE(instrument.getPreviewGeometry(), nullptr);
    // The preview geometry must be the same object as the second entry in the list, not an equal
    // copy.
    EXPECT_EQ(instrument.getPreviewGeometry().get(), instrument.getGeometries()[1].get().get());
}

// The counterpart to sharing: two device specs with one name in different groups must stay apart,
// so the name alone cannot serve as the key for finding a description already read.
TEST_F(MeasurementNodes, SameNamedDeviceSpecsInTwoGroupsAreTwoInstruments)
{
    const auto read = readAll(measurements);
    const auto* inA = dynamic_cast<const Measurement*>(read[4].get());
    const auto* inB = dynamic_cast<const Measurement*>(read[5].get());
    ASSERT_TRUE(inA && inB) << errorOf(read[4]) << errorOf(read[5]);
    EXPECT_EQ(inA->getInstrument().getModel(), L"Model A");
    EXPECT_EQ(inB->getInstrument().getModel(), L"Model B");
}

// A gap is an error of the enumeration, not of one measurement, so the read throws and returns no
// partial list. The message names the first missing index, here 2.
TEST_F(MeasurementNodes, AGapInTheEnumerationThrowsOutOfRange)
{
    try {
        readAll("gappy");
        // Reached only if nothing was thrown; without it the test would pass silently.
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "measurement index 2 is out of range");
    }
}

// Each entry is damaged in a different way, yet the read must come back with all six as
// UnsupportedMeasurement.
TEST_F(MeasurementNodes, CraftedMeasurementsBecomeUnsupported)
{
    const auto read = readAll("crafted");
    ASSERT_EQ(read.size(), 6u);
    const std::wstring expected[]
        = { L"invalid instrument node link", L"", L"unsupported directions", L"",
              L"invalid geometry node link", L"missing sample enumeration node" };
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(dynamic_cast<const UnsupportedMeasurement*>(read[i].get()), nullptr);
        // Where the table holds no text only the type is checked. Elsewhere the message needs to
        // begin with the expected text, so added detail at its end does no harm.
        if (!expected[i].empty()) {
            EXPECT_EQ(errorOf(read[i]).substr(0, expected[i].size()), expected[i]);
        }
    }
}

// Builds the info straight from the node, without reading the samples. The instrument text is the
// manufacturer, a space and the model "M1".
TEST_F(MeasurementNodes, MeasurementInfoJoinsManufacturerAndModel)
{
    const MeasurementInfo info(node<LumfMeasurementNode>(measurements + "/0"));
    EXPECT_EQ(info.name, L"first");
    EXPECT_EQ(info.getInstrument(), L"Orvane M1");
    EXPECT_EQ(info.version.toString(true), L"1.8.0");
    EXPECT_EQ(MeasurementInfo(node<LumfMeasurementNode>(measurements + "/7")).getInstrument(), L"");
}

// The file states a diameter while DiscAperture is asked for its radius: 8 mm becomes 4.0.
TEST_F(MeasurementNodes, DiscDiameterGivesHalfAsRadius)
{
    const auto read = geometry("disc8");
    const auto* disc = dynamic_cast<const ov::measurement::geometry::DiscAperture*>(
        read->getAperture().get().get());
    ASSERT_NE(disc, nullptr);
    EXPECT_DOUBLE_EQ(disc->getRadiusMM(), 4.0);
    EXPECT_NE(dynamic_cast<const ov::measurement::BidirectionalSpotGeometry*>(read.get()), nullptr);
}

// Covers three outcomes: a pickup in the mirror direction gives a GlossGeometry, one elsewhere is
// an error, and a geometry under another standard is read without being taken for gloss.
TEST_F(MeasurementNodes, GlossGeometryNeedsThePickupInTheMirrorDirection)
{
    EXPECT_NE(
        dynamic_cast<const ov::measurement::GlossGeometry*>(geometry("gloss60").get()), nullptr);
    EXPECT_EQ(geometryError("glossElsewhere"),
        "invalid pair of view and light directions for gloss geometry");
    EXPECT_EQ(dynamic_cast<const ov::measurement::GlossGeometry*>(geometry("otherStandard").get()),
        nullptr);
}

// Both storage forms must give the same rectangle, 10 by 5 mm centred at (1, 0), so one set of
// expectations serves both. The trace names the variant that failed.
TEST_F(MeasurementNodes, RectangleSizeTakesTheFirstTwoValuesStoredAsHalvesOrDoubles)
{
    for (const char* name : { "rectHalves", "rectDoubles" }) {
        SCOPED_TRACE(name);
        const auto read = geometry(name);
        const auto* rectangle = dynamic_cast<const ov::measurement::geometry::RectangularAperture*>(
            read->getAperture().get().get());
        ASSERT_NE(rectangle, nullptr);
        EXPECT_DOUBLE_EQ(rectangle->getWidthMM(), 10.0);
        EXPECT_DOUBLE_EQ(rectangle->getHeightMM(), 5.0);
        EXPECT_DOUBLE_EQ(rectangle->getCenterMM().x, 1.0);
        EXPECT_DOUBLE_EQ(rectangle->getCenterMM().y, 0.0);
    }
}

// Each row has either a check for a geometry that reads or an error text for one that does not. A
// row with neither would call an empty std::function, which throws.
TEST_F(MeasurementNodes, EmittersAndFailures)
{
    const struct {
        const char* name;
        std::function<bool(const ov::measurement::Geometry&)> check;
        const char* error;
    } cases[] = {
        { "annular",
            [](const ov::measurement::Geometry& g) {
                return dynamic_cast<const ov::measurement::AnnularSpotGeometry*>(&g) != nullptr;
            },
            nullptr },
        { "sphereExcluded",
            [](const ov::measurement::Geometry& g) {
                const auto* s = dynamic_cast<const ov::measurement::SphereGeometry*>(&g);
                // Being a sphere is not enough: this one must be for reflection and have a
                // specular exclusion cone of angle 0.
                return s && !s->isForTransmission() && s->getSpecularExcludedConeApexAngle() == 0.0;
            },
            nullptr },
        { "sphereDiffuse",
            [](const ov::measurement::Geometry& g) {
                const auto* s = dynamic_cast<const ov::measurement::SphereGeometry*>(&g);
                return s && s->isForTransmission();
            },
            nullptr },
        { "sphereOther", nullptr, "unsupported sphere geometry" },
        { "imageOnDisc", nullptr, "unsupported aperture for image geometry" },
        { "future", nullptr, "unsupported geometry version" },
        { "shortDirection", nullptr, "unsupported directions" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error text decides the branch, so check may stay null in rows that expect a failure.
        if (c.error) {
            EXPECT_EQ(geometryError(c.name), c.error);
        } else {
            EXPECT_TRUE(c.check(*geometry(c.name)));
        }
    }
}

// A missing pickup direction is no error: the sphere is still read, and the third component of its
// view direction is 0.
TEST_F(MeasurementNodes, SphereWithoutPickupDirectionLooksAlongZero)
{
    const auto read = geometry("sphereBlind");
    const auto* sphere = dynamic_cast<const ov::measurement::SphereGeometry*>(read.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getViewDirection()[2], 0.0);
}

// When a geometry carries both kinds of illumination, the measured spectrum must be the one kept
// in the variant.
TEST_F(MeasurementNodes, IlluminationSpectrumWinsOverTheStandardIllumination)
{
    const auto read = geometry("bothIlluminations");
    const ov::measurement::Illumination illumination = read->getIllumination();
    // Asserted before std::get, which would throw if the variant held the other type.
    ASSERT_TRUE(std::holds_alternative<ov::Spectrum>(illumination));
    EXPECT_EQ(std::get<ov::Spectrum>(illumination),
        (ov::Spectrum { { 500.0f, 600.0f }, { 1.0f, 2.0f } }));
    EXPECT_EQ(read->getName(), L"lit");
}

} // namespace
} // namespace lumf
