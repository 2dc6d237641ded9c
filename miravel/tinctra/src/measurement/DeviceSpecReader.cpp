/*
 * Builds a device description from a device spec node of the file and shares it through a cache of
 * weak references. The node's type decides which description is created; identification texts and
 * geometries are then filled in. The reader keeps the current node in m_node, and reading
 * geometries moves that pointer on, so the geometries have to come last.
 */
#include <lumf/measurement/InstrumentNodeReader.h>

#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DeviceSpecNodes.h>
#include <lumf/node/MeasurementNodes.h>

#include <ov/measurement/Geometry.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>

#include <H5Tpublic.h>

#include <stdexcept>

namespace lumf {

namespace {

void checkDeviceSpecVersion(const LumfDeviceSpecNode& node, const LumfVersion& maximum)
{
    // A spec without a version is treated as -1.-1.-1, below any real version, and so passes the
    // check. Only specs newer than the maximum are refused.
    const LumfVersion version
        = readVersion(node, versionDatasetName).value_or(LumfVersion { -1, -1, -1 });
    if (maximum < version)
        throw std::runtime_error("unsupported device spec version");
}

double readRadius(const LumfBaseNode& node, const char* name)
{
    double value = 0.0;
    // Exactly one element is required, because the buffer holds one double. A missing, longer or
    // unreadable dataset gives 0, not an error.
    if (node.getDataSize(name) != 1 || !node.readData(name, &value, 1, H5T_NATIVE_DOUBLE))
        return 0.0;
    return value;
}

} // namespace

std::shared_ptr<const ov::measurement::DeviceDescription> getCachedInstrument(
    InstrumentCache& cache, const LumfDeviceSpecNode& deviceSpec, const LumfVersion& maximumVersion)
{
    // Checked before the lookup, so an instrument cached under a higher maximum is not handed to a
    // caller with a lower one.
    checkDeviceSpecVersion(deviceSpec, maximumVersion);
    // Keyed by the full path: two groups may each hold a device spec of the
    // same name, and each is its own instrument.
    const std::string key = deviceSpec.getPath();
    auto found = cache.find(key);
    // The cache does not keep instruments alive. Once the last user has dropped one, lock() gives
    // null, the spec is read again and the stale entry is overwritten below.
    if (found != cache.end())
        if (auto alive = found->second.lock())
            return alive;
    std::shared_ptr<const ov::measurement::DeviceDescription> description
        = InstrumentNodeReader(maximumVersion).readDeviceSpec(deviceSpec);
    cache[key] = description;
    return description;
}

std::shared_ptr<ov::measurement::DeviceDescription> InstrumentNodeReader::readDeviceSpec(
    const LumfDeviceSpecNode& deviceSpec)
{
    checkDeviceSpecVersion(deviceSpec, m_maximumVersion);
    // Borrowed for the steps below, which all read through it; the node must outlive the call.
    m_node = &deviceSpec;
    auto description = createDeviceDescription();
    readDeviceIdentification(*description);
    readDeviceGeometries(*description);
    return description;
}

// Chooses by the node's dynamic type, not by a stored text. Only the sphere device has extra
// values, its two radii in millimetres.
std::shared_ptr<ov::measurement::DeviceDescription> InstrumentNodeReader::createDeviceDescription()
{
    if (dynamic_cast<const LumfSingleAngleDeviceSpecNode*>(m_node))
        return std::make_shared<ov::measurement::SingleAngleDeviceDescription>();
    if (dynamic_cast<const LumfMultiAngleDeviceSpecNode*>(m_node))
        return std::make_shared<ov::measurement::MultiAngleDeviceDescription>();
    if (dynamic_cast<const LumfSphereGeometryDeviceSpecNode*>(m_node)) {
        auto sphere = std::make_shared<ov::measurement::SphereDeviceDescription>();
        sphere->setSphereRadiusMM(readRadius(*m_node, "SphereRadiusMM"));
        sphere->setSphereOpeningRadiusMM(readRadius(*m_node, "SphereOpeningRadiusMM"));
        return sphere;
    }
    throw std::runtime_error("unsupported device spec node type");
}

void InstrumentNodeReader::readDeviceIdentification(ov::measurement::DeviceDescription& description)
{
    const std::wstring manufacturer = m_node->readWStringData("Manufacturer", L"");
    const std::wstring model = m_node->readWStringData("Model", L"");
    const std::wstring serialNumber = m_node->readWStringData("SerialNumber", L"");
    const std::wstring calibration = m_node->readWStringData("CalibrationStandard", L"");
    // Empty or missing texts are not passed on, so the description keeps what it was constructed
    // with.
    if (!manufacturer.empty())
        description.setManufacturer(manufacturer);
    if (!model.empty())
        description.setModel(model);
    if (!serialNumber.empty())
        description.setSerialNumber(serialNumber);
    if (!calibration.empty())
        description.setCalibrationStandard(calibration);
}

void InstrumentNodeReader::readDeviceGeometries(ov::measurement::DeviceDescription& description)
{
    // The reference is taken before readGeometryCollection repoints m_node at the individual
    // geometries. A node or description that is not of the fixed-geometry kind ends in
    // std::bad_cast.
    const auto& deviceSpec = dynamic_cast<const LumfFixedGeometryDeviceSpecNode&>(*m_node);
    auto& fixed = dynamic_cast<ov::measurement::FixedGeometryDeviceDescription&>(description);
    const auto* previewNode = dynamic_cast<const LumfMeasurementGeometryNode*>(
        deviceSpec.getLinkedNode("PreviewGeometry", ""));
    const auto* collection = getGeometriesNode(deviceSpec);
    if (!collection)
        throw std::runtime_error("missing geometry collection node");
    // The preview node goes along so that the collection can recognize it among its children.
    GeometryCollection read = readGeometryCollection(*collection, previewNode);
    // Geometries are added in the order of the collection.
    for (const auto& geometry : read.geometries)
        fixed.emplaceGeometry(geometry);
    // When the preview is one of the collection's geometries, the same object serves as both.
    // Otherwise it is read on its own by a separate reader, which leaves this one's m_node
    // untouched; without a link no preview is set.
    if (read.preview)
        description.setPreviewGeometry(read.preview);
    else if (previewNode)
        description.setPreviewGeometry(
            InstrumentNodeReader(m_maximumVersion).readGeometry(*previewNode));
}

} // namespace lumf
