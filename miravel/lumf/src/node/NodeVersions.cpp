#include <lumf/NodeVersions.h>

#include <lumf/NodePaths.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/RepresentationNodes.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace lumf {

namespace {

constexpr LumfVersion regularDefault { 1, 0, 0 };
constexpr LumfVersion representationDefault { -1, -1, -1 };
constexpr int unresolvedLookupCode = 23;

const std::map<std::string, int>& featureCodes()
{
    static const std::map<std::string, int> codes {
        { LumfCarpaintNode::staticTypeKey(), 0 },
        { LumfSvbrdfNode::staticTypeKey(), 1 },
        { LumfLayeredNode::staticTypeKey(), 2 },
        { LumfLambertDiffuseModelNode::staticTypeKey(), 3 },
        { LumfBlinnPhongSpecularModelNode::staticTypeKey(), 4 },
        { LumfCookTorranceSpecularModelNode::staticTypeKey(), 4 },
        { LumfGGXSpecularModelNode::staticTypeKey(), 4 },
        { LumfGaussianSpecularModelNode::staticTypeKey(), 4 },
        { LumfPhongSpecularModelNode::staticTypeKey(), 4 },
        { LumfWardSpecularModelNode::staticTypeKey(), 4 },
        { LumfGGXTransmissionModelNode::staticTypeKey(), 5 },
        { LumfNonRefractiveDiracTransmissionModelNode::staticTypeKey(), 5 },
        { LumfRefractiveDiracTransmissionModelNode::staticTypeKey(), 5 },
        { LumfTabulatedBrdfNode::staticTypeKey(), 6 },
        { LumfFlakesBtfNode::staticTypeKey(), 7 },
        { LumfClearCoatFilterNode::staticTypeKey(), 8 },
        { LumfTransparencyFilterNode::staticTypeKey(), 9 },
        { LumfDisplacementFilterNode::staticTypeKey(), 10 },
        { LumfSummationOperatorNode::staticTypeKey(), 11 },
        { LumfMultiplicationOperatorNode::staticTypeKey(), 12 },
        { LumfSubtractionOperatorNode::staticTypeKey(), 13 },
        { LumfDivisionOperatorNode::staticTypeKey(), 14 },
        { LumfLayeringOperatorNode::staticTypeKey(), 15 },
        { LumfVolumetricRepresentationNode::staticTypeKey(), 16 },
        { LumfDfmfNode::staticTypeKey(), 17 },
        { LumfDpvfNode::staticTypeKey(), 18 },
        { LumfDiffuseCompensationModelNode::staticTypeKey(), 19 },
        { LumfSpecularCompensationModelNode::staticTypeKey(), 20 },
        { LumfSheenCompensationModelNode::staticTypeKey(), 21 },
        { LumfCharlieSheenModelNode::staticTypeKey(), 22 },
        { LumfBdiNode::staticTypeKey(), 23 },
        { LumfCarpaintFlakesNode::staticTypeKey(), 23 },
        { LumfChunkedDataNode::staticTypeKey(), 23 },
        { LumfSparseRepresentationNode::staticTypeKey(), 23 },
    };
    return codes;
}

bool isRegularVersioned(const LumfBaseNode& node)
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

/// The representation whose version `node` stands for: the node itself, the
/// target of a lookup, or null for an unresolved lookup or a non-representation.
LumfRepresentationNode* versionOwner(const LumfBaseNode& node)
{
    auto* representation = dynamic_cast<LumfRepresentationNode*>(const_cast<LumfBaseNode*>(&node));
    if (!representation || !dynamic_cast<LumfRepresentationLookupNode*>(representation))
        return representation;
    // Resolving only reads the tree; a lookup resolving to itself found nothing.
    auto* target = dynamic_cast<LumfRepresentationNode*>(representation->resolve());
    return target && target != representation ? target : nullptr;
}

bool writeVersion(LumfBaseNode& node, const LumfVersion& version, const LumfVersion& absent)
{
    if (version == absent) {
        node.removeData(versionDatasetName);
        return !node.hasData(versionDatasetName);
    }
    const std::int32_t values[3] = { version.major, version.minor, version.revision };
    const std::uint64_t dims[1] = { 3 };
    if (!node.writeData(versionDatasetName, values, H5T_NATIVE_INT32, sizeof(values[0]), 1, dims))
        return false;
    node.clearDataType(versionDatasetName);
    return true;
}

} // namespace

int getFeatureCode(const LumfBaseNode& node)
{
    if (!dynamic_cast<const LumfRepresentationNode*>(&node))
        return -1;
    const LumfRepresentationNode* owner = versionOwner(node);
    if (!owner)
        return unresolvedLookupCode;
    const auto code = featureCodes().find(owner->getTypeKey());
    return code != featureCodes().end() ? code->second : unresolvedLookupCode;
}

bool isVersionedNode(const LumfBaseNode& node)
{
    return dynamic_cast<const LumfRepresentationNode*>(&node) || isRegularVersioned(node);
}

bool hasNodeVersion(const LumfBaseNode& node)
{
    return node.hasData(versionDatasetName);
}

LumfVersion getNodeVersion(const LumfBaseNode& node)
{
    if (isRegularVersioned(node))
        return readVersion(node, versionDatasetName).value_or(regularDefault);
    const LumfRepresentationNode* owner = versionOwner(node);
    if (!owner)
        return representationDefault;
    return readVersion(*owner, versionDatasetName).value_or(representationDefault);
}

bool setNodeVersion(LumfBaseNode& node, const LumfVersion& version, bool propagate)
{
    if (isRegularVersioned(node))
        return writeVersion(node, version, regularDefault);
    LumfRepresentationNode* owner = versionOwner(node);
    if (!owner || !writeVersion(*owner, version, representationDefault))
        return false;
    if (propagate) {
        // An enclosing representation is always at least as new as its parts.
        if (LumfRepresentationNode* outer = LumfBaseNode::findEnclosingRepresentationNode(owner))
            return setNodeVersion(*outer, std::max(version, getNodeVersion(*outer)), true);
    }
    return true;
}

} // namespace lumf
