/*
 * Tests which version a node requires, how child nodes are looked up by class, and how a
 * measurement's time and its texture scale table are read, all against one file named by a
 * build-time macro. SetUp opens that file for each test, and the nodes under test are references
 * into it, so they are good only while `file` is. The helpers turn a path into a typed node and a
 * version into text such as "1.9.0", so most checks are comparisons of strings.
 */
#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DeviceSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MeasurementNodes.h>

#include <ov/measurement/TextureScaleEntry.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace lumf {
namespace {

class DeviceSpecs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument opens the file read-only: the tests share one file on disk, and none
        // may change it for the others.
        file = std::make_shared<LumfFile>(LUMF_DEVICE_SPEC_FIXTURE, false, true, false);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test goes on to
        // use a file that is not open.
        ASSERT_TRUE(file->isOpen());
    }

    template <class T> const T& node(const std::string& path)
    {
        // The cast gives null for a null result and for a node of another class alike, so "fixture
        // lacks" can also mean that the node is there with the wrong type.
        auto* found = dynamic_cast<T*>(LumfBaseNode::resolvePath(file->getRootNode(), path));
        if (!found)
            throw std::runtime_error("fixture lacks " + path);
        return *found;
    }

    std::string required(const std::string& path)
    {
        // The result may hold no version; "none" keeps that case apart from any version number.
        const auto version = getRequiredVersion(node<LumfBaseNode>(path));
        return version ? std::to_string(version->major) + "." + std::to_string(version->minor) + "."
                + std::to_string(version->revision)
                       : "none";
    }

    std::string geometryVersion(const std::string& path)
    {
        const LumfVersion v = getGeometryRequiredVersion(node<LumfMeasurementGeometryNode>(path));
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "."
            + std::to_string(v.revision);
    }

    std::shared_ptr<LumfFile> file;
};

TEST_F(DeviceSpecs, DeviceSpecsRiseToTheirGeometries)
{
    EXPECT_EQ(required("com.orvane.DeviceSpecs/bare"), "1.8.0");
    // One geometry stamped 1.9.0, one whose light is stamped 1.0.0, and a
    // child of another class that is skipped.
    EXPECT_EQ(required("com.orvane.DeviceSpecs/multi"), "1.9.0");
    // Version parts compare as numbers: 1.100.0 is above 1.9.0, though as text it would sort below
    // it.
    EXPECT_EQ(required("com.orvane.DeviceSpecs/helix"), "1.100.0");
    EXPECT_EQ(required("measurement"), "none");
    EXPECT_EQ(required("lights/plain"), "1.8.0");
}

TEST_F(DeviceSpecs, GeometryTakesItsPartsVersions)
{
    EXPECT_EQ(geometryVersion("geometries/empty"), "1.0.0");
    // A light without a stamp counts as 1.8.0, while one stamped 1.0.0 keeps its lower version.
    EXPECT_EQ(geometryVersion("geometries/unversionedLight"), "1.8.0");
    EXPECT_EQ(geometryVersion("geometries/lightStamped100"), "1.0.0");
    // A view stored as "Emitter" is no emitter: the part counts as missing.
    EXPECT_EQ(geometryVersion("geometries/wrongClass"), "1.0.0");
}

TEST_F(DeviceSpecs, SamplesRiseToTheirLinkedGeometry)
{
    // Dangling link and an operator without colour spec.
    EXPECT_EQ(required("measurement/com.orvane.MeasurementSamples/0"), "1.8.0");
    EXPECT_EQ(required("measurement/com.orvane.MeasurementSamples/1"), "1.9.0");
}

TEST_F(DeviceSpecs, ChildAccessorsCheckTheClass)
{
    const auto& multi = node<LumfFixedGeometryDeviceSpecNode>("com.orvane.DeviceSpecs/multi");
    ASSERT_TRUE(getGeometriesNode(multi));
    // The child of another class is counted too: the accessor hands out the collection unfiltered.
    EXPECT_EQ(getGeometriesNode(multi)->getNumChildren(), 3u);
    EXPECT_FALSE(
        getGeometriesNode(node<LumfFixedGeometryDeviceSpecNode>("com.orvane.DeviceSpecs/bare")));

    const auto& measurement = node<LumfMeasurementNode>("measurement");
    ASSERT_TRUE(getMeasurementSamplesNode(measurement));
    const auto& sample
        = node<LumfMeasurementSampleNode>("measurement/com.orvane.MeasurementSamples/0");
    EXPECT_TRUE(getSampleValueOperator(sample));
    EXPECT_TRUE(getAuxiliaryDataNode(sample));

    EXPECT_TRUE(hasIlluminationSpectrum(node<LumfBaseNode>("lights/withSpectrum")));
    EXPECT_TRUE(getIlluminationSpectrum(node<LumfBaseNode>("lights/withSpectrum")));
    // The two functions can disagree: here a spectrum is reported, yet the getter gives null, so a
    // true answer does not spare a caller the null check.
    EXPECT_TRUE(hasIlluminationSpectrum(node<LumfBaseNode>("lights/withRegular")));
    EXPECT_FALSE(getIlluminationSpectrum(node<LumfBaseNode>("lights/withRegular")));
    EXPECT_FALSE(hasIlluminationSpectrum(node<LumfBaseNode>("lights/plain")));
}

TEST_F(DeviceSpecs, MeasurementTimeOrFallback)
{
    // The fallback is the epoch, so a time that could not be read would show as 0 seconds below.
    const Timestamp fallback {};
    const Timestamp taken
        = getMeasurementDateTime(node<LumfMeasurementNode>("measurement"), fallback);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(taken.time_since_epoch()).count(),
        1614834367); // 2021-03-04T05:06:07Z
}

TEST_F(DeviceSpecs, TextureScaleEntriesInRowOrder)
{
    const auto& aux
        = node<LumfAuxiliaryDataNode>("measurement/com.orvane.MeasurementSamples/1/AuxiliaryData");
    const auto entries = readTextureScaleEntries(aux);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->getName().untranslated(), L"Gl\u00e4nze");
    EXPECT_EQ(entries[0]->getVersion(), L"1.0");
    EXPECT_EQ(entries[0]->getRangeValue(), 0.5f);
    EXPECT_EQ(entries[1]->getName().untranslated(), L"Scale");
    EXPECT_EQ(entries[1]->getRangeValue(), 2.0f);

    // A table without the "Version" column is refused, not half read.
    const auto& broken
        = node<LumfAuxiliaryDataNode>("measurement/com.orvane.MeasurementSamples/0/AuxiliaryData");
    EXPECT_ANY_THROW(readTextureScaleEntries(broken));
    // No table at all is a valid state and gives an empty list, unlike the malformed table above,
    // which throws.
    EXPECT_TRUE(readTextureScaleEntries(node<LumfAuxiliaryDataNode>("withoutTable")).empty());
}

} // namespace
} // namespace lumf
