/*
 * Turns the measurement nodes of an open node tree into measurement objects, and offers a lighter
 * summary of one node. readMeasurements walks the enumeration and hands each node to
 * readMeasurement, which checks the stored version, resolves the linked instrument and then has a
 * MeasurementSampleReader build the samples. Both readers share one instrument cache, so samples
 * can refer to the geometries of the instrument their measurement holds. A measurement that is too
 * new or fails inside the guarded part becomes an UnsupportedMeasurement, so the rest of the list
 * is still read.
 */
#include <lumf/measurement/MeasurementNodeReader.h>

#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DeviceSpecNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/Sample.h>
#include <ov/measurement/UnsupportedMeasurement.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace lumf {

namespace {

// A node without a version dataset yields -1, -1, -1 instead of an error, so callers need no
// separate case for it.
LumfVersion storedVersion(const LumfBaseNode& node)
{
    return readVersion(node, versionDatasetName).value_or(LumfVersion { -1, -1, -1 });
}

} // namespace

LumfVersion MeasurementNodeReader::supportedVersion()
{
    // Starts from the version that spectral colour specs need and only ever raises it, so the
    // order of the feature codes does not matter.
    LumfVersion highest = resource::ColorSpec::requiredVersionForSpectral();
    for (unsigned int code : { 17u, 15u, 16u })
        highest = std::max(highest, getMinimumVersionForFeature(code));
    return highest;
}

MeasurementNodeReader::MeasurementNodeReader(const LumfVersion& maximumVersion)
    : m_maximumVersion(maximumVersion)
    , m_instruments(std::make_shared<InstrumentCache>())
{
}

std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>>
MeasurementNodeReader::readMeasurements(const MeasurementEnumerationNode& enumeration)
{
    std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>> measurements;
    // Children are looked up by their decimal names, "0" up to the count minus one. A lookup that
    // gives no measurement node throws out of the whole call, unlike a fault inside one
    // measurement.
    for (std::uint64_t i = 0; i < enumeration.getNumChildren(); ++i) {
        const auto* child
            = dynamic_cast<const LumfMeasurementNode*>(enumeration.getChild(std::to_string(i)));
        if (!child)
            throw std::out_of_range("measurement index " + std::to_string(i) + " is out of range");
        measurements.push_back(readMeasurement(*child));
    }
    return measurements;
}

std::shared_ptr<ov::measurement::AnyMeasurement> MeasurementNodeReader::readMeasurement(
    const LumfMeasurementNode& measurement)
{
    const LumfVersion version = storedVersion(measurement);
    // Read ahead of the try block because both placeholder paths need it. A real measurement reads
    // the name again with an empty default, so "Unnamed" shows up only on placeholders.
    const std::wstring unsupportedName = measurement.readWStringData("Name", L"Unnamed");
    // Only a strictly newer node is turned away; one equal to the maximum is read.
    if (m_maximumVersion < version)
        return std::make_shared<ov::measurement::UnsupportedMeasurement>(unsupportedName,
            L"measurement node version " + version.toString(true) + L" is not supported");
    try {
        ov::measurement::DeviceDescriptionPtr instrument(readInstrument(measurement));
        auto read = std::make_shared<ov::measurement::Measurement>(
            instrument, measurement.readWStringData("Name", L""));
        read->setDateTime(getMeasurementDateTime(measurement, Timestamp {}));
        const auto* samples = getMeasurementSamplesNode(measurement);
        if (!samples)
            throw std::runtime_error("missing sample enumeration node");
        // Passing on the same cache lets the sample reader look up the instrument that was
        // resolved above.
        MeasurementSampleReader sampleReader(m_maximumVersion, m_instruments);
        for (auto& sample : sampleReader.readSamples(*samples))
            read->addSample(ov::measurement::SamplePtr(std::move(sample)));
        return read;
    } catch (...) {
        // Keeps the caught exception in the placeholder, so the caller can still find out why this
        // measurement failed.
        return std::make_shared<ov::measurement::UnsupportedMeasurement>(
            unsupportedName, ov::not_null<std::exception_ptr>(std::current_exception()));
    }
}

std::shared_ptr<const ov::measurement::DeviceDescription> MeasurementNodeReader::readInstrument(
    const LumfMeasurementNode& measurement)
{
    const auto* deviceSpec
        = dynamic_cast<const LumfDeviceSpecNode*>(measurement.getLinkedNode("Instrument", ""));
    if (!deviceSpec)
        throw std::runtime_error("invalid instrument node link");
    return getCachedInstrument(*m_instruments, *deviceSpec, m_maximumVersion);
}

MeasurementInfo::MeasurementInfo(
    std::wstring measurementName, const LumfVersion& nodeVersion, std::wstring instrumentText)
    : name(std::move(measurementName))
    , version(nodeVersion)
    , instrument(std::move(instrumentText))
{
}

// Reads no samples and does not throw over a missing instrument link: the instrument text just
// stays empty.
MeasurementInfo::MeasurementInfo(const LumfMeasurementNode& measurement)
    : name(measurement.readWStringData("Name", L""))
    , version(storedVersion(measurement))
{
    const auto* deviceSpec
        = dynamic_cast<const LumfDeviceSpecNode*>(measurement.getLinkedNode("Instrument", ""));
    if (!deviceSpec)
        return;
    instrument = deviceSpec->readWStringData("Manufacturer", L"");
    const std::wstring model = deviceSpec->readWStringData("Model", L"");
    // The space goes in only between two non-empty parts: "A" and "B" give "A B", while an empty
    // manufacturer gives "B" with no leading blank.
    if (!instrument.empty() && !model.empty())
        instrument += L' ';
    instrument += model;
}

} // namespace lumf
