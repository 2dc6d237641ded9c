#include <lumf/node/RepresentationNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfRepresentationNode, "Representation")

const std::string& LumfRepresentationLookupNode::staticTypeKey()
{
    static const std::string key
        = detail::compositeTypeKey("Lookup", LumfRepresentationNode::staticTypeKey());
    return key;
}

const std::string& LumfRepresentationLookupNode::getTypeKey() const
{
    return staticTypeKey();
}

LUMF_DEFINE_NODE_TYPE_KEY(LumfLayeredNode, "Layered")
// The one representation whose key is not its class name.
LUMF_DEFINE_NODE_TYPE_KEY(LumfVolumetricRepresentationNode, "Volumetric")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTabulatedBrdfNode, "TabulatedBrdf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSparseRepresentationNode, "SparseRepresentation")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCarpaintFlakesNode, "CarpaintFlakes")
LUMF_DEFINE_NODE_TYPE_KEY(LumfFlakesBtfNode, "FlakesBtf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSheenCompensationModelNode, "SheenCompensationModel")

LUMF_DEFINE_NODE_TYPE_KEY(LumfChunkedDataNode, "ChunkedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfBdiNode, "Bdi")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDfmfNode, "Dfmf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDpvfNode, "Dpvf")

LUMF_DEFINE_NODE_TYPE_KEY(LumfSummationOperatorNode, "SummationOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSvbrdfNode, "Svbrdf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCarpaintNode, "Carpaint")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMultiplicationOperatorNode, "MultiplicationOperator")
// Stored files carry the format's name in this one operator key.
LUMF_DEFINE_NODE_TYPE_KEY(LumfSubtractionOperatorNode, "LumfSubtractionOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDivisionOperatorNode, "DivisionOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfLayeringOperatorNode, "LayeringOperator")

LUMF_DEFINE_NODE_TYPE_KEY(LumfClearCoatFilterNode, "ClearCoatFilter")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDisplacementFilterNode, "DisplacementFilter")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTransparencyFilterNode, "TransparencyFilter")

LUMF_DEFINE_NODE_TYPE_KEY(LumfLambertDiffuseModelNode, "LambertDiffuseModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGGXSpecularModelNode, "GGXSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCookTorranceSpecularModelNode, "CookTorranceSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfWardSpecularModelNode, "WardSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPhongSpecularModelNode, "PhongSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfBlinnPhongSpecularModelNode, "BlinnPhongSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGaussianSpecularModelNode, "GaussianSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDiffuseCompensationModelNode, "DiffuseCompensationModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpecularCompensationModelNode, "SpecularCompensationModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCharlieSheenModelNode, "CharlieSheenModel")
LUMF_DEFINE_NODE_TYPE_KEY(
    LumfNonRefractiveDiracTransmissionModelNode, "NonRefractiveDiracTransmissionModel")
LUMF_DEFINE_NODE_TYPE_KEY(
    LumfRefractiveDiracTransmissionModelNode, "RefractiveDiracTransmissionModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGGXTransmissionModelNode, "GGXTransmissionModel")

} // namespace lumf
