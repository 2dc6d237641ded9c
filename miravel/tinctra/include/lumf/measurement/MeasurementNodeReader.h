#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/measurement/InstrumentNodeReader.h>
#include <lumf/node/NodeClassesFwd.h>

#include <ov/measurement/MeasurementFwd.h>

#include <memory>
#include <string>
#include <vector>

// The measurements stored with a material: measurement nodes read into
// measurements of the measurement library. A measurement that cannot be read
// becomes an UnsupportedMeasurement with its name and reason; only a broken
// enumeration reaches the caller. Runs on the thread that holds the file and
// writes nothing.

namespace lumf {

using MeasurementEnumerationNode = LumfEnumerationNode<LumfMeasurementNode, LumfBaseNode>;
using SampleEnumerationNode = LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>;

/// Reads the measurements of one enumeration; made on the stack per read.
class MeasurementNodeReader {
public:
    /// The highest measurement-node version understood: 1.8.0.
    static LumfVersion supportedVersion();

    explicit MeasurementNodeReader(const LumfVersion& maximumVersion);

    /// In index order. Throws std::out_of_range "measurement index <i> is out
    /// of range" for a missing child or one of another class.
    std::vector<std::shared_ptr<ov::measurement::AnyMeasurement>> readMeasurements(
        const MeasurementEnumerationNode& enumeration);
    /// Never null, never throws for the node's content.
    std::shared_ptr<ov::measurement::AnyMeasurement> readMeasurement(
        const LumfMeasurementNode& measurement);
    std::shared_ptr<const ov::measurement::DeviceDescription> readInstrument(
        const LumfMeasurementNode& measurement);

private:
    LumfVersion m_maximumVersion;
    std::shared_ptr<InstrumentCache> m_instruments;
};

/// Reads the samples of one measurement, sharing its reader's instruments.
class MeasurementSampleReader {
public:
    MeasurementSampleReader(
        const LumfVersion& maximumVersion, std::shared_ptr<InstrumentCache> instruments);

    std::vector<std::shared_ptr<const ov::measurement::Sample>> readSamples(
        const SampleEnumerationNode& enumeration);
    std::shared_ptr<ov::measurement::Sample> readSample(const LumfMeasurementSampleNode& sample);
    std::shared_ptr<ov::measurement::Sample> createSample(const LumfMeasurementSampleNode& sample);
    /// The instrument's own geometry object when the sample's geometry node
    /// lies inside the instrument's node and matches one of its geometries.
    std::shared_ptr<const ov::measurement::Geometry> readSampleGeometry(
        const LumfMeasurementSampleNode& sample);

private:
    LumfVersion m_maximumVersion;
    std::shared_ptr<InstrumentCache> m_instruments;
};

/// What a material's measurement list shows without loading the samples.
struct MeasurementInfo {
    explicit MeasurementInfo(const LumfMeasurementNode& measurement);
    MeasurementInfo(
        std::wstring measurementName, const LumfVersion& nodeVersion, std::wstring instrumentText);
    const std::wstring& getInstrument() const { return instrument; }

    std::wstring name;
    LumfVersion version;
    /// Manufacturer and model, a blank between them when both are there.
    std::wstring instrument;
};

} // namespace lumf
