#include <lumf/NodeRegistry.h>

#include <lumf/node/NodeClasses.h>

#include <miravel/decode/RegisterDecoderFactory.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumf {

namespace {

template <typename Node> LumfBaseNode* makeNode()
{
    return new Node();
}

template <typename Node> void add(NodeRegistry& types)
{
    if (!MIRAVEL::decode::registerDecoderFactory(types, Node::staticTypeKey(), &makeNode<Node>))
        throw std::invalid_argument("name already registered");
}

// Keys older writers stored, with the accessor of the current key; a key
// matches at most one row.
struct LegacyTypeKey {
    std::string_view legacyKey;
    const std::string& (*currentKey)();
};

const std::array<LegacyTypeKey, 9> legacyTypeKeys { {
    { "com.orvane.RepresentationLookup", &LumfRepresentationLookupNode::typeName },
    { "com.orvane.CarpaintV1Flakes", &LumfCarpaintFlakesNode::staticTypeKey },
    { "com.orvane.legacy.CarpaintV1", &LumfCarpaintNode::staticTypeKey },
    { "com.orvane.Collection<com.orvane.Resource,com.orvane.Resource>",
        &LumfResourceCollectionNode::staticTypeKey },
    { "com.orvane.Enumeration<com.orvane.Resource>", &LumfResourceEnumerationNode::staticTypeKey },
    { "com.orvane.ResourceLookup", &LumfResourceLookupOperatorNode::staticTypeKey },
    { "com.orvane.Collection<com.orvane.ResourceLookup>",
        &LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>::staticTypeKey },
    { "com.orvane.ChunkLookup", &LumfChunkLookupOperatorNode::staticTypeKey },
    { "com.orvane.uniform", &LumfUniformNode::staticTypeKey },
} };

// The candidate current key for `key`: from the table, else `key` without its
// first "legacy.", else `key` itself.
std::string legacyCandidate(const std::string& key)
{
    for (const auto& row : legacyTypeKeys) {
        if (key == row.legacyKey)
            return row.currentKey();
    }
    constexpr std::string_view marker = "legacy.";
    std::string candidate = key;
    if (const auto at = candidate.find(marker); at != std::string::npos)
        candidate.erase(at, marker.size());
    return candidate;
}

} // namespace

const NodeRegistry& getNodeRegistry()
{
    static const NodeRegistry registry = registerNodeTypes();
    return registry;
}

namespace {
// Fills the registry before `main`, so that every thread afterwards only reads.
[[maybe_unused]] const NodeRegistry& registryBuiltAtStartUp = getNodeRegistry();
} // namespace

// Every node class, in the order of the format's registration table: each
// plain key followed by its enumeration and collection, where registered.
NodeRegistry registerNodeTypes()
{
    NodeRegistry types;
    add<LumfRegularNode>(types);
    add<LumfEnumerationNode<LumfRegularNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfRegularNode, LumfBaseNode>>(types);
    add<LumfMetaDataNode>(types);
    add<LumfEnumerationNode<LumfMetaDataNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfMetaDataNode, LumfBaseNode>>(types);
    add<LumfFileInfoNode>(types);
    add<LumfEnumerationNode<LumfFileInfoNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfFileInfoNode, LumfBaseNode>>(types);
    add<LumfProcessingInfoNode>(types);
    add<LumfEnumerationNode<LumfProcessingInfoNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>>(types);
    add<LumfRepresentationInfoNode>(types);
    add<LumfEnumerationNode<LumfRepresentationInfoNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfRepresentationInfoNode, LumfBaseNode>>(types);
    add<LumfResourceLookupOperatorNode>(types);
    add<LumfEnumerationNode<LumfResourceLookupOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfResourceLookupOperatorNode, LumfBaseNode>>(types);
    add<LumfArithmeticResourceOperatorNode>(types);
    add<LumfEnumerationNode<LumfArithmeticResourceOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfArithmeticResourceOperatorNode, LumfBaseNode>>(types);
    add<LumfChunkLookupOperatorNode>(types);
    add<LumfEnumerationNode<LumfChunkLookupOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfChunkLookupOperatorNode, LumfBaseNode>>(types);
    add<LumfResourceCollectionNode>(types);
    add<LumfResourceEnumerationNode>(types);
    add<LumfMipMapNode>(types);
    add<LumfCollectionNode<LumfMipMapNode, LumfBaseNode>>(types);
    add<LumfTrichromaticColorNode>(types);
    add<LumfEnumerationNode<LumfTrichromaticColorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfTrichromaticColorNode, LumfBaseNode>>(types);
    add<LumfSpectrumNode>(types);
    add<LumfEnumerationNode<LumfSpectrumNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSpectrumNode, LumfBaseNode>>(types);
    add<LumfDataNode>(types);
    add<LumfEnumerationNode<LumfDataNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDataNode, LumfBaseNode>>(types);
    add<LumfJp2kCompressedDataNode>(types);
    add<LumfEnumerationNode<LumfJp2kCompressedDataNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfJp2kCompressedDataNode, LumfBaseNode>>(types);
    add<LumfPcaCompressedDataNode>(types);
    add<LumfEnumerationNode<LumfPcaCompressedDataNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfPcaCompressedDataNode, LumfBaseNode>>(types);
    add<LumfImageNode>(types);
    add<LumfEnumerationNode<LumfImageNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfImageNode, LumfBaseNode>>(types);
    add<LumfUniformNode>(types);
    add<LumfEnumerationNode<LumfUniformNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfUniformNode, LumfBaseNode>>(types);
    add<LumfRepresentationLookupNode>(types);
    add<LumfEnumerationNode<LumfRepresentationLookupNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfRepresentationLookupNode, LumfBaseNode>>(types);
    add<LumfChunkedDataNode>(types);
    add<LumfEnumerationNode<LumfChunkedDataNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfChunkedDataNode, LumfBaseNode>>(types);
    add<LumfDfmfNode>(types);
    add<LumfEnumerationNode<LumfDfmfNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDfmfNode, LumfBaseNode>>(types);
    add<LumfDpvfNode>(types);
    add<LumfEnumerationNode<LumfDpvfNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDpvfNode, LumfBaseNode>>(types);
    add<LumfBdiNode>(types);
    add<LumfEnumerationNode<LumfBdiNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfBdiNode, LumfBaseNode>>(types);
    add<LumfSummationOperatorNode>(types);
    add<LumfEnumerationNode<LumfSummationOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSummationOperatorNode, LumfBaseNode>>(types);
    add<LumfSvbrdfNode>(types);
    add<LumfEnumerationNode<LumfSvbrdfNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSvbrdfNode, LumfBaseNode>>(types);
    add<LumfCarpaintNode>(types);
    add<LumfEnumerationNode<LumfCarpaintNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfCarpaintNode, LumfBaseNode>>(types);
    add<LumfMultiplicationOperatorNode>(types);
    add<LumfEnumerationNode<LumfMultiplicationOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfMultiplicationOperatorNode, LumfBaseNode>>(types);
    add<LumfSubtractionOperatorNode>(types);
    add<LumfEnumerationNode<LumfSubtractionOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSubtractionOperatorNode, LumfBaseNode>>(types);
    add<LumfDivisionOperatorNode>(types);
    add<LumfEnumerationNode<LumfDivisionOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDivisionOperatorNode, LumfBaseNode>>(types);
    add<LumfLayeringOperatorNode>(types);
    add<LumfEnumerationNode<LumfLayeringOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfLayeringOperatorNode, LumfBaseNode>>(types);
    add<LumfLayeredNode>(types);
    add<LumfEnumerationNode<LumfLayeredNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfLayeredNode, LumfBaseNode>>(types);
    add<LumfLambertDiffuseModelNode>(types);
    add<LumfEnumerationNode<LumfLambertDiffuseModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfLambertDiffuseModelNode, LumfBaseNode>>(types);
    add<LumfGGXSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfGGXSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfGGXSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCookTorranceSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfCookTorranceSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfCookTorranceSpecularModelNode, LumfBaseNode>>(types);
    add<LumfWardSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfWardSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfWardSpecularModelNode, LumfBaseNode>>(types);
    add<LumfPhongSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfPhongSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfPhongSpecularModelNode, LumfBaseNode>>(types);
    add<LumfBlinnPhongSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfBlinnPhongSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfBlinnPhongSpecularModelNode, LumfBaseNode>>(types);
    add<LumfGaussianSpecularModelNode>(types);
    add<LumfEnumerationNode<LumfGaussianSpecularModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfGaussianSpecularModelNode, LumfBaseNode>>(types);
    add<LumfDiffuseCompensationModelNode>(types);
    add<LumfEnumerationNode<LumfDiffuseCompensationModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDiffuseCompensationModelNode, LumfBaseNode>>(types);
    add<LumfSpecularCompensationModelNode>(types);
    add<LumfEnumerationNode<LumfSpecularCompensationModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSpecularCompensationModelNode, LumfBaseNode>>(types);
    add<LumfSheenCompensationModelNode>(types);
    add<LumfEnumerationNode<LumfSheenCompensationModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSheenCompensationModelNode, LumfBaseNode>>(types);
    add<LumfCharlieSheenModelNode>(types);
    add<LumfEnumerationNode<LumfCharlieSheenModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfCharlieSheenModelNode, LumfBaseNode>>(types);
    add<LumfVolumetricRepresentationNode>(types);
    add<LumfEnumerationNode<LumfVolumetricRepresentationNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfVolumetricRepresentationNode, LumfBaseNode>>(types);
    add<LumfNonRefractiveDiracTransmissionModelNode>(types);
    add<LumfEnumerationNode<LumfNonRefractiveDiracTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfNonRefractiveDiracTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfRefractiveDiracTransmissionModelNode>(types);
    add<LumfEnumerationNode<LumfRefractiveDiracTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfRefractiveDiracTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfGGXTransmissionModelNode>(types);
    add<LumfEnumerationNode<LumfGGXTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfGGXTransmissionModelNode, LumfBaseNode>>(types);
    add<LumfMeasurementNode>(types);
    add<LumfReflectanceSampleNode>(types);
    add<LumfTransmittanceSampleNode>(types);
    add<LumfAuxiliaryDataNode>(types);
    add<LumfHelixDeviceSpecNode>(types);
    add<LumfSingleAngleDeviceSpecNode>(types);
    add<LumfMultiAngleDeviceSpecNode>(types);
    add<LumfSphereGeometryDeviceSpecNode>(types);
    add<LumfMeasurementGeometryNode>(types);
    add<LumfDirectionalLightNode>(types);
    add<LumfAnnularLightNode>(types);
    add<LumfSphereGeometryNode>(types);
    add<LumfOrthographicViewNode>(types);
    add<LumfDiscApertureNode>(types);
    add<LumfRectangularApertureNode>(types);
    add<LumfMiravelEditNode>(types);
    add<LumfEnumerationNode<LumfMiravelEditNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfMiravelEditNode, LumfBaseNode>>(types);
    add<LumfCameraNode>(types);
    add<LumfCameraEnumerationNode>(types);
    add<LumfLEDNode>(types);
    add<LumfLEDEnumerationNode>(types);
    add<LumfLinearLightNode>(types);
    add<LumfLinearLightEnumerationNode>(types);
    add<LumfProjectorNode>(types);
    add<LumfProjectorEnumerationNode>(types);
    add<LumfPerspectiveProjectionNode>(types);
    add<LumfPerspectiveProjectionEnumerationNode>(types);
    add<LumfResponseCurveNode>(types);
    add<LumfEnumerationNode<LumfResponseCurveNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfResponseCurveNode, LumfBaseNode>>(types);
    add<LumfTurnTableNode>(types);
    add<LumfEnumerationNode<LumfTurnTableNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfTurnTableNode, LumfBaseNode>>(types);
    add<LumfRoiNode>(types);
    add<LumfEnumerationNode<LumfRoiNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfRoiNode, LumfBaseNode>>(types);
    add<LumfFactorizedSamplerNode>(types);
    add<LumfEnumerationNode<LumfFactorizedSamplerNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfFactorizedSamplerNode, LumfBaseNode>>(types);
    add<LumfWardSamplerNode>(types);
    add<LumfEnumerationNode<LumfWardSamplerNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfWardSamplerNode, LumfBaseNode>>(types);
    add<LumfHemisphereLUTNode>(types);
    add<LumfEnumerationNode<LumfHemisphereLUTNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfHemisphereLUTNode, LumfBaseNode>>(types);
    add<LumfSpectralSpecNode>(types);
    add<LumfEnumerationNode<LumfSpectralSpecNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSpectralSpecNode, LumfBaseNode>>(types);
    add<LumfSparseMatrixNode>(types);
    add<LumfEnumerationNode<LumfSparseMatrixNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSparseMatrixNode, LumfBaseNode>>(types);
    add<LumfSparseRepresentationNode>(types);
    add<LumfEnumerationNode<LumfSparseRepresentationNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSparseRepresentationNode, LumfBaseNode>>(types);
    add<LumfSparseChannelNode>(types);
    add<LumfEnumerationNode<LumfSparseChannelNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSparseChannelNode, LumfBaseNode>>(types);
    add<LumfTabulatedBrdfNode>(types);
    add<LumfEnumerationNode<LumfTabulatedBrdfNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfTabulatedBrdfNode, LumfBaseNode>>(types);
    add<LumfCarpaintFlakesNode>(types);
    add<LumfEnumerationNode<LumfCarpaintFlakesNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfCarpaintFlakesNode, LumfBaseNode>>(types);
    add<LumfFlakesBtfNode>(types);
    add<LumfEnumerationNode<LumfFlakesBtfNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfFlakesBtfNode, LumfBaseNode>>(types);
    add<LumfClearCoatFilterNode>(types);
    add<LumfEnumerationNode<LumfClearCoatFilterNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfClearCoatFilterNode, LumfBaseNode>>(types);
    add<LumfDisplacementFilterNode>(types);
    add<LumfEnumerationNode<LumfDisplacementFilterNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDisplacementFilterNode, LumfBaseNode>>(types);
    add<LumfTransparencyFilterNode>(types);
    add<LumfEnumerationNode<LumfTransparencyFilterNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfTransparencyFilterNode, LumfBaseNode>>(types);
    add<LumfMaterialNode>(types);
    add<LumfEnumerationNode<LumfMaterialNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfMaterialNode, LumfBaseNode>>(types);
    add<LumfColorSpecNode>(types);
    add<LumfEnumerationNode<LumfColorSpecNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfColorSpecNode, LumfBaseNode>>(types);
    add<LumfSpectrumArrayNode>(types);
    add<LumfEnumerationNode<LumfSpectrumArrayNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfSpectrumArrayNode, LumfBaseNode>>(types);
    add<LumfPresetNode>(types);
    add<LumfPresetCollectionNode>(types);
    add<LumfCollectionNode<LumfRepresentationNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfDeviceSpecNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfDeviceSpecNode, LumfBaseNode>>(types);
    add<LumfCollectionNode<LumfMeasurementGeometryNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfMeasurementNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>>(types);
    add<LumfMiravelToolCollectionNode>(types);
    add<LumfEnumerationNode<LumfMiravelToolNode, LumfBaseNode>>(types);
    add<LumfPreviewImageParametersNode>(types);
    add<LumfCollectionNode<LumfPreviewImageParametersNode, LumfBaseNode>>(types);
    add<LumfEnumerationNode<LumfRegularNode, LumfRegularNode>>(types);
    return types;
}

LumfBaseNode* createNodeByTypeKey(const NodeRegistry& types, const std::string& key)
{
    const auto found = types.find(key);
    return found == types.end() ? nullptr : found->second();
}

bool isKnownTypeKey(const NodeRegistry& types, std::string& key)
{
    if (types.count(key) > 0)
        return true;
    // One translation only: a candidate that is itself a legacy key stays
    // unregistered.
    std::string candidate = legacyCandidate(key);
    if (candidate == key || types.count(candidate) == 0)
        return false;
    key = std::move(candidate);
    return true;
}

} // namespace lumf
