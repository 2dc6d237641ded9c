/*
 * Works out which format version a representation node calls for. NodeRule picks a base version
 * from the class of the node, then raises it by operands, filter inputs, lookup targets and
 * resource operators, recursing through the tree. A node that cannot be expressed gets the version
 * of unsupportedFeature, which serves as a marker and not as a real requirement.
 * getRepresentationVersion decides by its mode whether the version stored in the node or the
 * computed one counts.
 */
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationAttributes.h>
#include <lumf/resource/RepresentationVersions.h>

#include "RepresentationFeatures.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumf {

namespace {

using namespace lumf::detail;

using resource::readNameAttribute;

/// The class that governs `node`: that of the top layer of the outermost
/// representation containing it (operand groups and resource collections
/// in between), or of the node itself when none contains it.
RepresentationClass governingRepresentationClass(const LumfBaseNode& node)
{
    const LumfBaseNode* outermost = &node;
    // For a node C inside B inside A, the walk goes from C to B to A and stops there, so the class
    // of A decides.
    while (const LumfRepresentationNode* enclosing = findEnclosingRepresentation(outermost))
        outermost = enclosing;
    return getTopRepresentationClass(*outermost);
}

/// Computes the node rule. Lookups may lead back to a representation that is
/// being computed; the representations on the current path are remembered so
/// that such a loop ends, as unsupportedFeature, instead of recursing forever.
class NodeRule final {
public:
    LumfVersion compute(const LumfRepresentationNode* node)
    {
        // Null counts as unsupported too, which covers a lookup that resolves to nothing. Only the
        // current path is searched, so a representation reached twice through separate branches is
        // computed twice and not mistaken for a loop.
        if (!node || std::find(path.begin(), path.end(), node) != path.end())
            return featureVersion(unsupportedFeature);
        path.push_back(node);
        LumfVersion version = computeOwn(*node);
        // The marker has to stay exactly as it is, since it is recognised by comparison; resource
        // operators are therefore looked at only for a supported node.
        if (version != featureVersion(unsupportedFeature))
            raiseTo(version, resourceOperatorsVersion(*node));
        path.pop_back();
        return version;
    }

private:
    // The first matching cast wins, so the order matters where a node fits several classes. The
    // sheen compensation test, for instance, stands before the general compensation test and gives
    // such a node the sheen feature in either case.
    LumfVersion computeOwn(const LumfRepresentationNode& node)
    {
        // Only the diffuse variant with value 0 is supported.
        if (const auto* diffuse = dynamic_cast<const LumfDiffuseModelNode*>(&node))
            return diffuse->getDiffuseVariant().value() != 0 ? featureVersion(unsupportedFeature)
                                                             : plainVersion;
        if (const auto* specular = dynamic_cast<const LumfSpecularModelNode*>(&node))
            return specularVersion(*specular);
        if (const auto* sheen = dynamic_cast<const LumfSheenModelNode*>(&node))
            return sheenVersion(*sheen);
        if (dynamic_cast<const LumfSheenCompensationModelNode*>(&node))
            return featureVersion(charlieSheenFeature);
        if (const auto* transmission = dynamic_cast<const LumfTransmissionModelNode*>(&node))
            return transmissionVersion(*transmission);
        if (dynamic_cast<const LumfVolumetricRepresentationNode*>(&node))
            return volumetricVersion(node);
        if (dynamic_cast<const LumfTabulatedBrdfNode*>(&node))
            return getMinimumVersionForTabulatedType(readNameAttribute(
                node, "Type", resource::TabulatedBrdfType(resource::TabulatedBrdfType::ThetaFI)));
        if (dynamic_cast<const LumfFlakesBtfNode*>(&node))
            return featureVersion(flakeBtfFeature);
        if (dynamic_cast<const LumfCarpaintFlakesNode*>(&node))
            return plainVersion;
        if (dynamic_cast<const LumfCompensationModelNode*>(&node))
            return featureVersion(compensationModelsFeature);
        if (const auto* op = dynamic_cast<const LumfRepresentationOperatorNode*>(&node))
            return operatorVersion(*op);
        if (const auto* filter = dynamic_cast<const LumfRepresentationFilterNode*>(&node))
            return filterVersion(*filter);
        // A lookup takes the version of its target. If A has an operand L that looks up A, the
        // path holds A and L when compute is asked for A again, and that inner call returns the
        // unsupported marker.
        if (const auto* lookup = dynamic_cast<const LumfRepresentationLookupNode*>(&node))
            return compute(resolve(*lookup));
        if (dynamic_cast<const LumfLayeredNode*>(&node))
            return layeredVersion(node);
        if (dynamic_cast<const LumfChunkedDataNode*>(&node)
            || dynamic_cast<const LumfSparseRepresentationNode*>(&node))
            return plainVersion;
        return featureVersion(unsupportedFeature);
    }

    static LumfRepresentationNode* resolve(const LumfRepresentationLookupNode& lookup)
    {
        // Resolving only reads the file; the node API just is not const.
        return const_cast<LumfRepresentationLookupNode&>(lookup).resolve();
    }

    static LumfVersion specularVersion(const LumfSpecularModelNode& node)
    {
        const int lobes = getNumLobes(node);
        // The lobe count is clamped first because a negative int would turn into a huge unsigned
        // number.
        return getMinimumVersionForSpecular(getRepresentationClass(node, true),
            node.getSpecularVariant(), node.getBrdfModelVariant(),
            resource::readBooleanDataset(node, "Fresnel"),
            readNameAttribute(node, "FresnelVariant", resource::FresnelVariant()),
            static_cast<unsigned>(std::max(lobes, 0)));
    }

    static LumfVersion sheenVersion(const LumfSheenModelNode& node)
    {
        const resource::SheenVariant variant
            = readNameAttribute(node, "Variant", node.getSheenBrdfModelVariant());
        // Both conditions must hold: a Charlie model with another variant than Estevez2017 is
        // unsupported.
        const bool charlie = node.getSheenVariant() == resource::SheenModel::Charlie
            && variant == resource::SheenVariant::Estevez2017;
        return featureVersion(charlie ? charlieSheenFeature : unsupportedFeature);
    }

    static LumfVersion transmissionVersion(const LumfTransmissionModelNode& node)
    {
        // The geometry term is read for GGX transmission only; for the other models it stays
        // default-constructed.
        resource::BrdfVariant geometryTerm;
        if (dynamic_cast<const LumfGGXTransmissionModelNode*>(&node))
            geometryTerm = resource::readGeometryTermAttribute(node);
        return getMinimumVersionForTransmission(node.getTransmissionVariant(),
            resource::readTransmissionVariantAttribute(node),
            readNameAttribute(node, "FresnelVariant", resource::FresnelVariant()), geometryTerm);
    }

    static LumfVersion volumetricVersion(const LumfRepresentationNode& node)
    {
        if (resource::readPhaseFunctionAttribute(node).value() != 0)
            return featureVersion(unsupportedFeature);
        const auto* resources
            = getResourceCollection(const_cast<LumfRepresentationNode&>(node), false);
        // A cast of a null child gives null, so a missing "IOR" resource and one that is not an
        // operator both lead to the plain volumetric feature.
        const bool operatorIor = resources
            && dynamic_cast<const LumfResourceOperatorNode*>(resources->getChild("IOR"));
        return featureVersion(operatorIor ? volumeIorFeature : volumetricFeature);
    }

    LumfVersion operatorVersion(const LumfRepresentationOperatorNode& node)
    {
        // Starts from the arithmetic feature, which holds for operators that none of the branches
        // below match. Sums and products of class CarPaint are exempt and need only the plain
        // version.
        LumfVersion version = featureVersion(arithmeticOperatorsFeature);
        const bool summationOrMultiplication = dynamic_cast<const LumfSummationOperatorNode*>(&node)
            || dynamic_cast<const LumfMultiplicationOperatorNode*>(&node);
        if (dynamic_cast<const LumfCarpaintNode*>(&node)
            || dynamic_cast<const LumfSvbrdfNode*>(&node))
            version = plainVersion;
        else if (summationOrMultiplication
            && getRepresentationClass(node, true) == RepresentationClass::CarPaint)
            version = plainVersion;
        else if (dynamic_cast<const LumfLayeringOperatorNode*>(&node))
            version = featureVersion(layeringFeature);
        // Operands are counted last, so they can raise the chosen base but not be overwritten by
        // it.
        raiseByOperands(version, node, false);
        return version;
    }

    LumfVersion filterVersion(const LumfRepresentationFilterNode& node)
    {
        // Starts below every real version, so a filter matching none of the branches takes its
        // version from its input alone.
        LumfVersion version { -1, -1, -1 };
        if (dynamic_cast<const LumfClearCoatFilterNode*>(&node)) {
            const resource::TransmissionModel model(
                resource::readBooleanDataset(node, "NoRefraction")
                    ? resource::TransmissionModel::NonRefractiveDirac
                    : resource::TransmissionModel::RefractiveDirac);
            // The coat is judged by the class of the outermost representation around it, not by
            // the filter's own class, so the same filter can need different versions in different
            // trees.
            version = getMinimumVersionForCoatTransmission(model,
                resource::readCoatTransmissionVariantAttribute(node),
                governingRepresentationClass(node));
        } else if (dynamic_cast<const LumfTransparencyFilterNode*>(&node)) {
            version = featureVersion(transparencyFilterFeature);
        } else if (dynamic_cast<const LumfDisplacementFilterNode*>(&node)) {
            version = featureVersion(displacementFilterFeature);
        }
        if (const auto* input
            = dynamic_cast<const LumfRepresentationNode*>(node.getChild("com.orvane.Input")))
            raiseTo(version, compute(input));
        return version;
    }

    LumfVersion layeredVersion(const LumfRepresentationNode& node)
    {
        LumfVersion version = plainVersion;
        // Only operands that are lookups count here; the others leave a layered node at the plain
        // version.
        raiseByOperands(version, node, true);
        return version;
    }

    /// Raises `version` by the operands "0", "1", ...; with `lookupsOnly`
    /// operands that are no representation lookups are skipped.
    void raiseByOperands(LumfVersion& version, const LumfBaseNode& node, bool lookupsOnly)
    {
        const auto* operands = getOperandsNode(node);
        const std::uint64_t count = operands ? operands->getNumChildren() : 0;
        for (std::uint64_t index = 0; index < count; ++index) {
            const LumfRepresentationNode* operand = getRepresentationByIndex(operands, index);
            // A gap in the operands is skipped. Passing the null on to compute would make it count
            // as unsupported.
            if (!operand)
                continue;
            if (lookupsOnly && !dynamic_cast<const LumfRepresentationLookupNode*>(operand))
                continue;
            raiseTo(version, compute(operand));
        }
    }

    static LumfVersion resourceOperatorsVersion(const LumfRepresentationNode& node)
    {
        // Without a resource operator this value is returned as it stands, and the caller's
        // version is not raised.
        LumfVersion version { -1, -1, -1 };
        const auto* resources
            = getResourceCollection(const_cast<LumfRepresentationNode&>(node), false);
        const std::uint64_t count = resources ? resources->getNumChildren() : 0;
        for (std::uint64_t index = 0; index < count; ++index)
            if (const auto* op = dynamic_cast<const LumfResourceOperatorNode*>(
                    resources->getChildByIndex(index, false)))
                raiseTo(version, getMinimumVersionForResourceOperator(op));
        return version;
    }

    // The representations being computed, outermost first; compute adds one on entry and removes
    // it before returning.
    std::vector<const LumfRepresentationNode*> path;
};

} // namespace

LumfVersion getMinimumVersionForRepresentation(const LumfRepresentationNode* node)
{
    // Each call gets a fresh rule object and so starts with an empty path.
    return NodeRule().compute(node);
}

// An arithmetic operator needs what its operands need, found by recursion, and the spectral test
// applies only to operators that are not arithmetic. Null gives a version below the plain one, so
// a missing operand raises nothing.
LumfVersion getMinimumVersionForResourceOperator(const LumfResourceOperatorNode* node)
{
    if (!node)
        return { -1, -1, -1 };
    LumfVersion version = plainVersion;
    if (dynamic_cast<const LumfArithmeticResourceOperatorNode*>(node)) {
        const std::size_t count = getNumOperands(*node);
        for (std::size_t index = 0; index < count; ++index)
            raiseTo(version, getMinimumVersionForResourceOperator(getOperand(*node, index)));
    } else if (node->isSpectral()) {
        const bool carPaint2
            = governingRepresentationClass(*node) == RepresentationClass::CarPaint2;
        raiseTo(version,
            featureVersion(carPaint2 ? spectralCarPaint2DataFeature : spectralDataFeature));
    }
    return version;
}

// Mode 0 returns the stored version unchecked, mode 2 returns it unless it lies below
// lowestValidVersion, and other modes ignore it. Where the stored version is not used, the
// computed one is returned. A null node gives -1, -1, -1 in mode 0 and the unsupported version
// otherwise.
LumfVersion getRepresentationVersion(const LumfRepresentationNode* node, int mode)
{
    if (!node)
        return mode == 0 ? LumfVersion { -1, -1, -1 } : getMinimumVersionForRepresentation(node);
    if (mode == 0)
        return node->getVersion();
    if (mode == 2) {
        const LumfVersion stored = node->getVersion();
        if (!(stored < lowestValidVersion))
            return stored;
    }
    return getMinimumVersionForRepresentation(node);
}

bool isRepresentationVersionSupported(const LumfRepresentationNode* node)
{
    // Mode 2 lets a valid stored version decide, and the node rule is run only when there is none.
    return resource::isVersionInSupportedRange(getRepresentationVersion(node, 2));
}

} // namespace lumf
