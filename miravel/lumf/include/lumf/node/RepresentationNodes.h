#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>
#include <lumf/node/LumfRegularNode.h>

#include <string>

// Representations: the ways a material's appearance is stored. Every class
// derived from LumfRepresentationNode answers `isRepresentation`. Like every
// node class they add no data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the representations; element key "com.orvane.Representation" only.
///
/// A representation's format version lives in its dataset "Version"; the
/// classes answer what the format needs of them (a feature code), their size
/// and their default class and description. By default the sizes are the
/// largest over the resources the representation uses and its representation
/// info, and a representation varies over the surface when one of its
/// resource lookup operators has a size.
class LumfRepresentationNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
    bool isRepresentation() const override { return true; }

    /// The key of the table of minimum format versions.
    virtual int getFeatureCode() const = 0;
    /// Writes `version` (removes the dataset for (-1, -1, -1)); with
    /// `propagate` the enclosing representation is raised to at least it, with
    /// `updateFile` the file version is recomputed.
    virtual void setVersion(const LumfVersion& version, bool propagate, bool updateFile);
    virtual std::string getVersionDatasetName() const;
    virtual bool hasVersion() const;
    /// (-1, -1, -1) without a version dataset.
    virtual LumfVersion getVersion() const;
    virtual float getWidthMM() const;
    virtual float getHeightMM() const;
    virtual int getWidthPixel() const;
    virtual int getHeightPixel() const;
    virtual bool isSpatiallyVarying() const;
    /// False, `out` untouched, unless the class implies a representation class.
    virtual bool getDefaultRepresentationClass(RepresentationClass& out) const;
    /// The name of the representation class, asking enclosing representations.
    virtual std::wstring getDefaultDescription() const;

    /// Only from format 1.6 on, and only with spectral resources.
    bool supportsSpectralRendering() const;
};

/// `getFeatureCode` answering the constant `code`.
#define LUMF_FEATURE_CODE(code)                                                                    \
public:                                                                                            \
    int getFeatureCode() const override                                                            \
    {                                                                                              \
        return code;                                                                               \
    }

/// `getDefaultRepresentationClass` answering the known class `value`.
#define LUMF_DEFAULT_REPRESENTATION_CLASS(value)                                                   \
public:                                                                                            \
    bool getDefaultRepresentationClass(RepresentationClass& out) const override                    \
    {                                                                                              \
        out = RepresentationClass(RepresentationClass::value);                                     \
        return true;                                                                               \
    }

/// A node standing for another node of class E that it looks up; no key.
template <class E> class LumfLookupNode : public E {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.Lookup<com.orvane.Representation>". Its feature code and
/// version are those of the representation it resolves to: 23 and (-1, -1, -1)
/// when it resolves to nothing, and setting a version then does nothing.
class LumfRepresentationLookupNode final : public LumfLookupNode<LumfRepresentationNode> {
    LUMF_NODE_TYPE_KEY()
    static const std::string& typeName() { return staticTypeKey(); }
    int getFeatureCode() const override;
    void setVersion(const LumfVersion& version, bool propagate, bool updateFile) override;
    LumfVersion getVersion() const override;

private:
    LumfRepresentationNode* target() const;
};

/// Key "com.orvane.Layered".
class LumfLayeredNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(2)
    LUMF_DEFAULT_REPRESENTATION_CLASS(Layered)
    static const std::string& typeName() { return staticTypeKey(); }
};

/// Key "com.orvane.Volumetric".
class LumfVolumetricRepresentationNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(16)
    LUMF_DEFAULT_REPRESENTATION_CLASS(Volumetric)
};

/// Key "com.orvane.TabulatedBrdf".
class LumfTabulatedBrdfNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(6)
};

/// Key "com.orvane.SparseRepresentation".
class LumfSparseRepresentationNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(23)
};

/// Key "com.orvane.CarpaintFlakes".
class LumfCarpaintFlakesNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(23)
};

/// Key "com.orvane.FlakesBtf".
class LumfFlakesBtfNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(7)
};

/// Key "com.orvane.SheenCompensationModel".
class LumfSheenCompensationModelNode final : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(21)
};

// --- chunked data -------------------------------------------------------------------------

/// Key "com.orvane.ChunkedData".
class LumfChunkedDataNode : public LumfRepresentationNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(23)
    std::wstring getDefaultDescription() const override;
};

/// Key "com.orvane.Bdi".
class LumfBdiNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(23)
};

/// Key "com.orvane.Dfmf".
class LumfDfmfNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(17)
    LUMF_DEFAULT_REPRESENTATION_CLASS(FactorizedBTF)
    std::wstring getDefaultDescription() const override;
};

/// Key "com.orvane.Dpvf".
class LumfDpvfNode final : public LumfChunkedDataNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(18)
    LUMF_DEFAULT_REPRESENTATION_CLASS(FactorizedBTF)
    std::wstring getDefaultDescription() const override;
};

// --- operators ----------------------------------------------------------------------------

/// Base of the representations combining operand representations; no key.
class LumfRepresentationOperatorNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.SummationOperator".
class LumfSummationOperatorNode : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(11)
};

/// Key "com.orvane.Svbrdf".
class LumfSvbrdfNode final : public LumfSummationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(1)
    LUMF_DEFAULT_REPRESENTATION_CLASS(SVBRDF)
};

/// Key "com.orvane.Carpaint".
class LumfCarpaintNode final : public LumfSummationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(0)
    LUMF_DEFAULT_REPRESENTATION_CLASS(CarPaint)

    // --- resource collections: car-paint operand chain ---
    // Each accessor answers the first operand of its class (lowest index) and,
    // with `create`, builds the missing links of the chain clear-coat filter ->
    // its input multiplication -> summation -> Lambert diffuse model. Without
    // `create` nothing is written; on a read-only file the creations are
    // refused and the result is null.
    /// A new filter gets the version 1.0.0, propagated to the file.
    LumfClearCoatFilterNode* getClearCoatFilter(bool create);
    LumfSummationOperatorNode* getSummation(bool create);
    LumfLambertDiffuseModelNode* getLambertDiffuseModel(bool create);
    LumfCarpaintFlakesNode* getOrCreateFlakesNode(bool create);
    // --- end resource collections ---
};

/// Key "com.orvane.MultiplicationOperator".
class LumfMultiplicationOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(12)
};

/// Key "com.orvane.LumfSubtractionOperator": unlike its siblings, the format's
/// name is part of the stored key.
class LumfSubtractionOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(13)
};

/// Key "com.orvane.DivisionOperator".
class LumfDivisionOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(14)
};

/// Key "com.orvane.LayeringOperator".
class LumfLayeringOperatorNode final : public LumfRepresentationOperatorNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(15)
};

// --- filters ------------------------------------------------------------------------------

/// Base of the representations filtering one operand; no key.
class LumfRepresentationFilterNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.ClearCoatFilter".
class LumfClearCoatFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(8)

    // --- resource collections: car-paint operand chain ---
    /// The child "com.orvane.Input" when it is a multiplication; with `create`
    /// made (replacing a child of that name and another class); else null.
    LumfMultiplicationOperatorNode* getInput(bool create);
    // --- end resource collections ---
};

/// Key "com.orvane.DisplacementFilter".
class LumfDisplacementFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(10)
};

/// Key "com.orvane.TransparencyFilter".
class LumfTransparencyFilterNode final : public LumfRepresentationFilterNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(9)
};

// --- models -------------------------------------------------------------------------------

/// Base of the diffuse models; no key.
class LumfDiffuseModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.LambertDiffuseModel".
class LumfLambertDiffuseModelNode final : public LumfDiffuseModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(3)
};

/// Base of the specular models; no key.
class LumfSpecularModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.GGXSpecularModel".
class LumfGGXSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.CookTorranceSpecularModel".
class LumfCookTorranceSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.WardSpecularModel".
class LumfWardSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.PhongSpecularModel".
class LumfPhongSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.BlinnPhongSpecularModel".
class LumfBlinnPhongSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.GaussianSpecularModel".
class LumfGaussianSpecularModelNode final : public LumfSpecularModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(4)
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Base of the compensation models; no key.
class LumfCompensationModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.DiffuseCompensationModel".
class LumfDiffuseCompensationModelNode final : public LumfCompensationModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(19)
};

/// Key "com.orvane.SpecularCompensationModel".
class LumfSpecularCompensationModelNode final : public LumfCompensationModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(20)
};

/// Base of the sheen models; no key.
class LumfSheenModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.CharlieSheenModel".
class LumfCharlieSheenModelNode final : public LumfSheenModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(22)
};

/// Base of the transmission models; no key.
class LumfTransmissionModelNode : public LumfRepresentationNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.NonRefractiveDiracTransmissionModel".
class LumfNonRefractiveDiracTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(5)
};

/// Key "com.orvane.RefractiveDiracTransmissionModel".
class LumfRefractiveDiracTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(5)
};

/// Key "com.orvane.GGXTransmissionModel".
class LumfGGXTransmissionModelNode final : public LumfTransmissionModelNode {
    LUMF_NODE_TYPE_KEY()
    LUMF_FEATURE_CODE(5)
};

} // namespace lumf
