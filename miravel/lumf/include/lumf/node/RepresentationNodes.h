#pragma once

#include <lumf/node/LumfRegularNode.h>

// Representations: the ways a material's appearance is stored. Every class
// derived from LumfRepresentationNode answers `isRepresentation`. Like every
// node class they add no data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the representations; element key "com.orvane.Representation" only.
class LumfRepresentationNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
    bool isRepresentation() const override { return true; }
};

/// A node standing for another node of class E that it looks up; no key.
template <class E> class LumfLookupNode : public E {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.Lookup<com.orvane.Representation>".
class LumfRepresentationLookupNode final : public LumfLookupNode<LumfRepresentationNode> {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
};

/// Key "com.orvane.Layered".
class LumfLayeredNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
};

/// Key "com.orvane.Volumetric".
class LumfVolumetricRepresentationNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.TabulatedBrdf".
class LumfTabulatedBrdfNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SparseRepresentation".
class LumfSparseRepresentationNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.CarpaintFlakes".
class LumfCarpaintFlakesNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.FlakesBtf".
class LumfFlakesBtfNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SheenCompensationModel".
class LumfSheenCompensationModelNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

// --- chunked data -------------------------------------------------------------------------

/// Key "com.orvane.ChunkedData".
class LumfChunkedDataNode : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Bdi".
class LumfBdiNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Dfmf".
class LumfDfmfNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Dpvf".
class LumfDpvfNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
};

// --- operators ----------------------------------------------------------------------------

/// Base of the representations combining operand representations; no key.
class LumfRepresentationOperatorNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.SummationOperator".
class LumfSummationOperatorNode : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Svbrdf".
class LumfSvbrdfNode final : public LumfSummationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Carpaint".
class LumfCarpaintNode final : public LumfSummationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.MultiplicationOperator".
class LumfMultiplicationOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.LumfSubtractionOperator": unlike its siblings, the format's
/// name is part of the stored key.
class LumfSubtractionOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.DivisionOperator".
class LumfDivisionOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.LayeringOperator".
class LumfLayeringOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

// --- filters ------------------------------------------------------------------------------

/// Base of the representations filtering one operand; no key.
class LumfRepresentationFilterNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.ClearCoatFilter".
class LumfClearCoatFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.DisplacementFilter".
class LumfDisplacementFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.TransparencyFilter".
class LumfTransparencyFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
};

// --- models -------------------------------------------------------------------------------

/// Base of the diffuse models; no key.
class LumfDiffuseModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.LambertDiffuseModel".
class LumfLambertDiffuseModelNode final : public LumfDiffuseModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the specular models; no key.
class LumfSpecularModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.GGXSpecularModel".
class LumfGGXSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.CookTorranceSpecularModel".
class LumfCookTorranceSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.WardSpecularModel".
class LumfWardSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.PhongSpecularModel".
class LumfPhongSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.BlinnPhongSpecularModel".
class LumfBlinnPhongSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.GaussianSpecularModel".
class LumfGaussianSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Base of the compensation models; no key.
class LumfCompensationModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.DiffuseCompensationModel".
class LumfDiffuseCompensationModelNode final : public LumfCompensationModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SpecularCompensationModel".
class LumfSpecularCompensationModelNode final : public LumfCompensationModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the sheen models; no key.
class LumfSheenModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.CharlieSheenModel".
class LumfCharlieSheenModelNode final : public LumfSheenModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the transmission models; no key.
class LumfTransmissionModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.NonRefractiveDiracTransmissionModel".
class LumfNonRefractiveDiracTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.RefractiveDiracTransmissionModel".
class LumfRefractiveDiracTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.GGXTransmissionModel".
class LumfGGXTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
