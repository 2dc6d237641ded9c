/*
 * Builds the samples of one measurement from its sample enumeration. For each node, readSample
 * calls createSample, which resolves the geometry, reads the value and picks the sample class, and
 * then adds the optional name and auxiliary data. Geometry lookup prefers an equal geometry object
 * already held by the measurement's instrument, found through the shared cache. Errors are thrown,
 * not skipped, so one bad sample ends the reading of the whole enumeration.
 */
#include <lumf/measurement/MeasurementNodeReader.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DeviceSpecNodes.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/MeasurementSamples.h>
#include <lumf/resource/Resource.h>

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/TextureScaleEntry.h>
#include <ov/measurement/TransmittanceSample.h>

#include <stdexcept>

namespace lumf {

MeasurementSampleReader::MeasurementSampleReader(
    const LumfVersion& maximumVersion, std::shared_ptr<InstrumentCache> instruments)
    : m_maximumVersion(maximumVersion)
    , m_instruments(std::move(instruments))
{
}

std::vector<std::shared_ptr<const ov::measurement::Sample>> MeasurementSampleReader::readSamples(
    const SampleEnumerationNode& enumeration)
{
    std::vector<std::shared_ptr<const ov::measurement::Sample>> samples;
    for (std::uint64_t i = 0; i < enumeration.getNumChildren(); ++i) {
        const auto* child = dynamic_cast<const LumfMeasurementSampleNode*>(
            enumeration.getChild(std::to_string(i)));
        // Covers both a lookup that gives null and a child of another node type, since the cast
        // yields null for either.
        if (!child)
            throw std::runtime_error(
                "invalid node " + std::to_string(i) + " in sample enumeration");
        samples.push_back(readSample(*child));
    }
    return samples;
}

std::shared_ptr<ov::measurement::Sample> MeasurementSampleReader::readSample(
    const LumfMeasurementSampleNode& node)
{
    std::shared_ptr<ov::measurement::Sample> sample = createSample(node);
    // Without a Name dataset the setter is not called, so the sample keeps the name it was created
    // with.
    if (node.hasDataset("Name"))
        sample->setName(node.readWStringData("Name", L""));
    // Auxiliary data is optional. When the node exists the list is set even if it holds no
    // entries.
    if (const auto* auxiliary = getAuxiliaryDataNode(node)) {
        ov::measurement::Sample::AuxiliaryDataList options;
        for (auto& entry : readTextureScaleEntries(*auxiliary))
            options.emplace_back(std::move(entry));
        sample->setAuxiliaryDataList(options);
    }
    return sample;
}

std::shared_ptr<ov::measurement::Sample> MeasurementSampleReader::createSample(
    const LumfMeasurementSampleNode& node)
{
    const std::shared_ptr<const ov::measurement::Geometry> geometry = readSampleGeometry(node);
    const auto* value = getSampleValueOperator(node);
    if (!value)
        throw std::runtime_error("invalid measurement sample value");
    const resource::ResourcePtr read = resource::Resource::fromOperatorNode(value, false, false);
    // The node type alone does not decide the class: a reflectance node whose geometry is a gloss
    // geometry becomes a gloss sample. That test must come before the reflectance return, or gloss
    // readings would end up as plain reflectance. Transmittance nodes are not tested for gloss.
    if (dynamic_cast<const LumfReflectanceSampleNode*>(&node)) {
        if (const auto gloss
            = ov::measurement::sharedGeometryCast<ov::measurement::GlossGeometry>(*geometry))
            return resource::makeGlossSample(*read, *gloss);
        return resource::makeReflectanceSample(*read, geometry);
    }
    if (dynamic_cast<const LumfTransmittanceSampleNode*>(&node))
        return resource::makeTransmittanceSample(*read, geometry);
    throw std::runtime_error("unsupported sample node type");
}

// Reads the linked geometry node into a new object, then tries to replace it with the instrument's
// own equal object. The new one is needed first because its name and content drive the search.
std::shared_ptr<const ov::measurement::Geometry> MeasurementSampleReader::readSampleGeometry(
    const LumfMeasurementSampleNode& node)
{
    const auto* geometryNode
        = dynamic_cast<const LumfMeasurementGeometryNode*>(node.getLinkedNode("Geometry", ""));
    if (!geometryNode)
        throw std::runtime_error("invalid geometry node link");
    std::shared_ptr<const ov::measurement::Geometry> fresh
        = InstrumentNodeReader(m_maximumVersion).readGeometry(*geometryNode);

    // Climbs from the sample to the nearest enclosing measurement node. The loop stops at the
    // first match or at the root, where measurement stays null and the new geometry is returned.
    const LumfMeasurementNode* measurement = nullptr;
    for (const LumfBaseNode* up = node.getParent(); up && !measurement; up = up->getParent())
        measurement = dynamic_cast<const LumfMeasurementNode*>(up);
    const auto* deviceSpec = measurement
        ? dynamic_cast<const LumfDeviceSpecNode*>(measurement->getLinkedNode("Instrument", ""))
        : nullptr;
    // The instrument is searched only if the geometry node lies below this measurement's device
    // spec; a geometry stored elsewhere is used as read.
    if (deviceSpec && deviceSpec->isAncestorOf(geometryNode)) {
        const auto instrument = getCachedInstrument(*m_instruments, *deviceSpec, m_maximumVersion);
        // The name narrows the candidates and isSameGeometry decides, so a geometry that shares
        // only the name is passed over. The first equal one wins.
        for (const auto& candidate : instrument->getGeometries(fresh->getName()))
            if (fresh->isSameGeometry(*candidate))
                return candidate.get();
    }
    return fresh;
}

} // namespace lumf
