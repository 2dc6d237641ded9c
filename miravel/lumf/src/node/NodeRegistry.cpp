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

template <typename Node> void addOne(NodeRegistry& types)
{
    if (!MIRAVEL::decode::registerDecoderFactory(types, Node::staticTypeKey(), &makeNode<Node>))
        throw std::invalid_argument("name already registered");
}

/// Registers the classes in the order given; the first duplicate key throws
/// and leaves the later classes out.
template <typename... Nodes> void add(NodeRegistry& types)
{
    (addOne<Nodes>(types), ...);
}

template <class E> using Collection = LumfCollectionNode<E, LumfBaseNode>;
template <class E> using Enumeration = LumfEnumerationNode<E, LumfBaseNode>;

/// Registers a class, then its enumeration and its collection, as most rows do.
template <typename Node> void addWithComposites(NodeRegistry& types)
{
    add<Node, Enumeration<Node>, Collection<Node>>(types);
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
// Naming every class here, rather than in registrars spread over sources,
// keeps the linker from dropping any.
NodeRegistry registerNodeTypes()
{
    NodeRegistry types;
    addWithComposites<LumfRegularNode>(types);
    addWithComposites<LumfMetaDataNode>(types);
    addWithComposites<LumfFileInfoNode>(types);
    addWithComposites<LumfProcessingInfoNode>(types);
    addWithComposites<LumfRepresentationInfoNode>(types);
    addWithComposites<LumfResourceLookupOperatorNode>(types);
    addWithComposites<LumfArithmeticResourceOperatorNode>(types);
    addWithComposites<LumfChunkLookupOperatorNode>(types);
    add<LumfResourceCollectionNode>(types);
    add<LumfResourceEnumerationNode>(types);
    add<LumfMipMapNode, Collection<LumfMipMapNode>>(types);
    addWithComposites<LumfTrichromaticColorNode>(types);
    addWithComposites<LumfSpectrumNode>(types);
    addWithComposites<LumfDataNode>(types);
    addWithComposites<LumfJp2kCompressedDataNode>(types);
    addWithComposites<LumfPcaCompressedDataNode>(types);
    addWithComposites<LumfImageNode>(types);
    addWithComposites<LumfUniformNode>(types);
    addWithComposites<LumfRepresentationLookupNode>(types);
    addWithComposites<LumfChunkedDataNode>(types);
    addWithComposites<LumfDfmfNode>(types);
    addWithComposites<LumfDpvfNode>(types);
    addWithComposites<LumfBdiNode>(types);
    addWithComposites<LumfSummationOperatorNode>(types);
    addWithComposites<LumfSvbrdfNode>(types);
    addWithComposites<LumfCarpaintNode>(types);
    addWithComposites<LumfMultiplicationOperatorNode>(types);
    addWithComposites<LumfSubtractionOperatorNode>(types);
    addWithComposites<LumfDivisionOperatorNode>(types);
    addWithComposites<LumfLayeringOperatorNode>(types);
    addWithComposites<LumfLayeredNode>(types);
    addWithComposites<LumfLambertDiffuseModelNode>(types);
    addWithComposites<LumfGGXSpecularModelNode>(types);
    addWithComposites<LumfCookTorranceSpecularModelNode>(types);
    addWithComposites<LumfWardSpecularModelNode>(types);
    addWithComposites<LumfPhongSpecularModelNode>(types);
    addWithComposites<LumfBlinnPhongSpecularModelNode>(types);
    addWithComposites<LumfGaussianSpecularModelNode>(types);
    addWithComposites<LumfDiffuseCompensationModelNode>(types);
    addWithComposites<LumfSpecularCompensationModelNode>(types);
    addWithComposites<LumfSheenCompensationModelNode>(types);
    addWithComposites<LumfCharlieSheenModelNode>(types);
    addWithComposites<LumfVolumetricRepresentationNode>(types);
    addWithComposites<LumfNonRefractiveDiracTransmissionModelNode>(types);
    addWithComposites<LumfRefractiveDiracTransmissionModelNode>(types);
    addWithComposites<LumfGGXTransmissionModelNode>(types);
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
    addWithComposites<LumfMiravelEditNode>(types);
    add<LumfCameraNode, LumfCameraEnumerationNode>(types);
    add<LumfLEDNode, LumfLEDEnumerationNode>(types);
    add<LumfLinearLightNode, LumfLinearLightEnumerationNode>(types);
    add<LumfProjectorNode, LumfProjectorEnumerationNode>(types);
    add<LumfPerspectiveProjectionNode, LumfPerspectiveProjectionEnumerationNode>(types);
    addWithComposites<LumfResponseCurveNode>(types);
    addWithComposites<LumfTurnTableNode>(types);
    addWithComposites<LumfRoiNode>(types);
    addWithComposites<LumfFactorizedSamplerNode>(types);
    addWithComposites<LumfWardSamplerNode>(types);
    addWithComposites<LumfHemisphereLUTNode>(types);
    addWithComposites<LumfSpectralSpecNode>(types);
    addWithComposites<LumfSparseMatrixNode>(types);
    addWithComposites<LumfSparseRepresentationNode>(types);
    addWithComposites<LumfSparseChannelNode>(types);
    addWithComposites<LumfTabulatedBrdfNode>(types);
    addWithComposites<LumfCarpaintFlakesNode>(types);
    addWithComposites<LumfFlakesBtfNode>(types);
    addWithComposites<LumfClearCoatFilterNode>(types);
    addWithComposites<LumfDisplacementFilterNode>(types);
    addWithComposites<LumfTransparencyFilterNode>(types);
    addWithComposites<LumfMaterialNode>(types);
    addWithComposites<LumfColorSpecNode>(types);
    addWithComposites<LumfSpectrumArrayNode>(types);
    add<LumfPresetNode, LumfPresetCollectionNode>(types);
    // Composites over element-only keys, and the two kept back above.
    add<Collection<LumfRepresentationNode>>(types);
    add<Enumeration<LumfRepresentationNode>>(types);
    add<Collection<LumfResourceOperatorNode>>(types);
    add<Enumeration<LumfResourceOperatorNode>>(types);
    add<Collection<LumfDeviceSpecNode>>(types);
    add<Enumeration<LumfDeviceSpecNode>>(types);
    add<Collection<LumfMeasurementGeometryNode>>(types);
    add<Enumeration<LumfMeasurementNode>>(types);
    add<Enumeration<LumfMeasurementSampleNode>>(types);
    add<LumfMiravelToolCollectionNode>(types);
    add<Enumeration<LumfMiravelToolNode>>(types);

    add<LumfPreviewImageParametersNode, Collection<LumfPreviewImageParametersNode>>(types);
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
