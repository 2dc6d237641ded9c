/*
 * Reads and writes the version kept with nodes of certain types. Version 1.0.0 is represented by a
 * missing dataset, so the getter supplies it where nothing is read and the setter removes the
 * dataset instead of writing it. Other node types are turned away by both before any data is
 * touched.
 */
#include <lumf/NodeVersions.h>

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MeasurementNodes.h>

#include <set>
#include <string>

namespace lumf {

namespace {

constexpr LumfVersion storedAsAbsence { 1, 0, 0 };

} // namespace

bool isVersionedNode(const LumfBaseNode& node)
{
    static const std::set<std::string> keys {
        LumfAnnularLightNode::staticTypeKey(),
        LumfColorSpecNode::staticTypeKey(),
        LumfDirectionalLightNode::staticTypeKey(),
        LumfDiscApertureNode::staticTypeKey(),
        LumfMeasurementGeometryNode::staticTypeKey(),
        LumfMeasurementNode::staticTypeKey(),
        LumfMultiAngleDeviceSpecNode::staticTypeKey(),
        LumfOrthographicViewNode::staticTypeKey(),
        LumfRectangularApertureNode::staticTypeKey(),
        LumfReflectanceSampleNode::staticTypeKey(),
        LumfSingleAngleDeviceSpecNode::staticTypeKey(),
        LumfSphereGeometryDeviceSpecNode::staticTypeKey(),
        LumfSphereGeometryNode::staticTypeKey(),
        LumfHelixDeviceSpecNode::staticTypeKey(),
        LumfTransmittanceSampleNode::staticTypeKey(),
    };
    return keys.count(node.getTypeKey()) != 0;
}

bool hasNodeVersion(const LumfBaseNode& node)
{
    // False does not mean unversioned: a node set to 1.0.0 has no dataset either.
    return node.hasData(versionDatasetName);
}

LumfVersion getNodeVersion(const LumfBaseNode& node)
{
    if (!isVersionedNode(node))
        return { -1, -1, -1 };
    return readVersion(node, versionDatasetName).value_or(storedAsAbsence);
}

bool setNodeVersion(LumfBaseNode& node, const LumfVersion& version)
{
    if (!isVersionedNode(node))
        return false;
    // Removal matters when another version was stored before: going from 2.1.0 to 1.0.0, a dataset
    // left in place would still read as 2.1.0.
    if (version == storedAsAbsence)
        node.removeData(versionDatasetName);
    else
        node.writeVersionData(versionDatasetName, version.major, version.minor, version.revision);
    // Reading the version back makes the result cover a write or removal that did not take effect.
    return getNodeVersion(node) == version;
}

} // namespace lumf
