/*
 * Fills a LumfRepresentationItem from one analytic model node, with one member function per kind
 * of model. Each returns false on a null node before it touches the item. Flags and variants are
 * read before the resources that depend on them, because they decide which resource keys apply.
 * Compensation models also look at their surroundings: the energy compensation compares its link
 * and amount with a specular operand of the enclosing summation, and the sheen compensation takes
 * its parameters from the sheen node it links to.
 */
#include "ModulatedColor.h"
#include "RepresentationReadingSupport.h"

#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationInputs.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorHash.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ModelAttributeReaders.h>
#include <lumf/resource/RepresentationAttributes.h>
#include <lumf/resource/RepresentationItemType.h>

#include <lumf/metadata/MetaDataHelpers.h>

#include <ov/base/StringConversion.h>

#include <vector>

// The readers of the analytic model nodes: diffuse, specular, sheen,
// compensation, transmission and volumetric representations. Each turns the
// node's datasets into parameters and its resource operators into resource
// items; absent datasets give their defaults, absent resources leave their
// keys unset.

namespace lumf::resource {

namespace {

using Key = EResourceSemantic;

/// Reads the colour resource under `key`, as mul(colour, "Modulate") when
/// the node scales its colour.
void readColorResource(
    LumfRepresentationItem& item, const LumfRepresentationNode& node, int key, ResourceCache& cache)
{
    // Without a colour operator the function stops here, so a "Modulate" dataset alone has no
    // effect.
    const LumfResourceOperatorNode* colorNode = findResourceOperatorNode(node, key);
    if (!colorNode)
        return;
    // The presence of the dataset decides, not its values: factors of 1, 1, 1 still produce a
    // product item.
    if (!node.hasDataset("Modulate")) {
        item.setResourceFromNode(key, colorNode, cache);
        return;
    }
    std::vector<float> factors;
    // A failed read may leave partial data, hence the clear. An empty list is not neutral:
    // toChannelFactors turns it into three zeros, so the colour is multiplied by black.
    if (!readArrayAttribute(node, "Modulate", factors))
        factors.clear();
    item.setResourceItem(key, makeModulatedColor(item, *colorNode, factors, cache));
}

void readGaussianLobeDescription(
    LumfRepresentationItem& item, const LumfGaussianSpecularModelNode& node)
{
    ParameterMap& parameters = item.getParameters();
    parameters["OriginalModel"] = readOriginalSpecularModel(node).wstring();
    std::vector<float> thetaAngles;
    // The theta angles are stored even when the list is empty, whereas the phi key is set only
    // after a successful read. A missing "GaussPhiAngles" therefore means that the node gave none.
    if (!readArrayAttribute(node, "Angles", thetaAngles))
        thetaAngles.clear();
    parameters["GaussThetaAngles"] = thetaAngles;
    std::vector<float> phiAngles;
    if (readArrayAttribute(node, "PhiAngles", phiAngles))
        parameters["GaussPhiAngles"] = phiAngles;
    // The cast fixes the type held by the parameter map, whose values are variants.
    parameters["NumGaussLobes"] = std::int32_t(getNumLobes(node));
    parameters["NumGaussParams"] = readIntDataset(node, "NumParams", 4);
}

void readFresnelResource(LumfRepresentationItem& item, const LumfSpecularModelNode& node,
    const MIRAVEL::decode::FresnelVariant& variant, ResourceCache& cache)
{
    using Fresnel = FresnelVariantBase;
    // The variant picks the source of the reflectance: an unset one or SimpleFresnel uses the
    // index of refraction, Schlick1994ColoredNoSeparateF0 reads neither resource, and the others
    // use SpecularFresnel.
    if (!variant.isSet() || variant == Fresnel::SimpleFresnel)
        readResource(item, node, Key::SpecularIOR, cache);
    else if (variant != Fresnel::Schlick1994ColoredNoSeparateF0)
        readResource(item, node, Key::SpecularFresnel, cache);
}

/// The first operand, in index order, of the summation around `node`
/// that is a specular model.
const LumfSpecularModelNode* findSiblingSpecularModel(const LumfBaseNode& node)
{
    const LumfSummationOperatorNode* summation = findEnclosingSummationOperatorNode(&node);
    if (!summation)
        return nullptr;
    const LumfBaseNode* operands = getOperandsNode(*summation);
    if (!operands)
        return nullptr;
    const std::uint64_t count = operands->getNumChildren();
    // A child that yields no representation gives a null pointer, which the cast passes through as
    // null, so gaps and other model kinds are skipped alike.
    for (std::uint64_t index = 0; index < count; ++index)
        if (const auto* model
            = dynamic_cast<const LumfSpecularModelNode*>(getRepresentationByIndex(operands, index)))
            return model;
    return nullptr;
}

/// Whether the compensation's own amount adds something to what the
/// specular model it compensates already uses.
bool amountAddsToSibling(
    const LumfResourceOperatorNode& amountNode, const LumfSpecularModelNode* sibling)
{
    // When the sibling has an amount, the operator hashes alone decide: equal hashes mean that
    // both describe the same amount and the compensation need not keep its own.
    if (sibling) {
        if (const LumfResourceOperatorNode* siblingAmount
            = findResourceOperatorNode(*sibling, Key::SpecularAmount))
            return hashResourceOperatorNode(&amountNode) != hashResourceOperatorNode(siblingAmount);
    }
    // With no sibling, or a sibling without an amount, the yardstick is the semantic's default
    // value. An amount that cannot be turned into a resource counts as different, so it is kept
    // rather than silently dropped.
    const ResourcePtr amount = Resource::createFromOperatorNode(&amountNode, false, false);
    return !amount
        || amount->differsFrom(getResourceSemanticDefault(Key::SpecularAmount, false), 0);
}

} // namespace

bool LumfRepresentationItem::readDiffuseModelNode(
    const LumfDiffuseModelNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    readColorResource(*this, *node, Key::DiffuseColor, cache);
    readResource(*this, *node, Key::DiffuseNormal, cache);
    setEntryParameter(*this, "Model", node->getDiffuseVariant());
    return true;
}

bool LumfRepresentationItem::readSpecularModelNode(
    const LumfSpecularModelNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    readColorResource(*this, *node, Key::SpecularColor, cache);
    readResource(*this, *node, Key::SpecularNormal, cache);
    readResource(*this, *node, Key::SpecularDiffuseRoughnessThreshold, cache);

    // The same operator goes under one of two keys: Gaussian nodes store it as
    // SpecularGaussianLobes, other specular nodes as SpecularLobes. The Gaussian description is
    // read only along with the lobes, so without them none of its parameters is set.
    if (const LumfResourceOperatorNode* lobes
        = findResourceOperatorNode(*node, Key::SpecularLobes)) {
        if (const auto* gaussian = dynamic_cast<const LumfGaussianSpecularModelNode*>(node)) {
            setResourceFromNode(Key::SpecularGaussianLobes, lobes, cache);
            readGaussianLobeDescription(*this, *gaussian);
        } else {
            setResourceFromNode(Key::SpecularLobes, lobes, cache);
        }
    }

    ParameterMap& values = getParameters();
    // An absent "Normalized" counts as true, unlike "Anisotropic" and "Fresnel" below, which count
    // as false.
    values["Normalized"] = readBoolDataset(*node, "Normalized", true);
    setEntryParameter(*this, "Variant", node->getBrdfModelVariant());
    setEntryParameter(*this, "Model", node->getSpecularVariant());

    // For other representation classes an amount on the node is ignored and its key stays unset.
    if (lumf::getRepresentationClass(*node, true) == RepresentationClass::EnergyPreservingSVBRDF)
        readResource(*this, *node, Key::SpecularAmount, cache);

    const bool anisotropic = readBoolDataset(*node, "Anisotropic", false);
    // The flag is stored in both cases, but the variant and rotation only when it is true, so a
    // rotation left on an isotropic node does not reach the item.
    values["Anisotropic"] = anisotropic;
    if (anisotropic) {
        setEntryParameter(*this, "AnisotropyVariant", resource::readAnisotropyVariant(*node));
        readResource(*this, *node, Key::SpecularAnisoRotation, cache);
    }

    const bool fresnel = readBoolDataset(*node, "Fresnel", false);
    values["Fresnel"] = fresnel;
    if (fresnel) {
        // The variant must be known before the resource is read, since readFresnelResource chooses
        // the key by it.
        const MIRAVEL::decode::FresnelVariant variant = readFresnelVariantDataset(*node);
        setEntryParameter(*this, "FresnelVariant", variant);
        readFresnelResource(*this, *node, variant, cache);
    }

    // Stored for Gaussian nodes too, where "NumGaussLobes" receives the same count if the lobes
    // are present.
    values["NumLobes"] = std::int32_t(getNumLobes(*node));
    return true;
}

bool LumfRepresentationItem::readSheenModelNode(
    const LumfSheenModelNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    readResource(*this, *node, Key::SheenColor, cache);
    readResource(*this, *node, Key::SheenLobes, cache);
    readResource(*this, *node, Key::SheenNormal, cache);
    setEntryParameter(*this, "Variant", MIRAVEL::brdf::readModelVariant(*node));
    setEntryParameter(*this, "Model", node->getSheenVariant());
    return true;
}

bool LumfRepresentationItem::readCompensationModelNode(
    const LumfCompensationModelNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    const LumfSpecularModelNode* sibling = findSiblingSpecularModel(*node);
    // The link's text is read apart from its target, so that a link leading nowhere can be told
    // from no link at all.
    const std::string linkText = node->readLinkPath("SpecularModel", false, {});
    const auto* linked
        = dynamic_cast<const LumfSpecularModelNode*>(node->getLinkedNode("SpecularModel", {}));
    const LumfResourceOperatorNode* amountNode
        = findResourceOperatorNode(*node, Key::SpecularAmount);

    // A link is non-default when it has text and resolves either to no specular model or to one
    // other than the sibling. If the sibling is operand 0, a link to operand 0 takes the second
    // branch, while one to operand 1 has its text kept. The writer puts kept text back as it is
    // and otherwise links to the sibling again.
    if (!linkText.empty() && (!linked || linked != sibling)) {
        setStringParameter("NonDefaultSpecularModel", ov::utf8_to_wstring(linkText));
        // Here the amount is kept without comparison, because the sibling is not the model being
        // compensated.
        if (amountNode)
            setResourceFromNode(Key::SpecularAmount, amountNode, cache);
    } else if (amountNode && amountAddsToSibling(*amountNode, sibling)) {
        setResourceFromNode(Key::SpecularAmount, amountNode, cache);
    }

    setEntryParameter(*this, "Variant", readEnergyPreservationVariant(*node));
    return true;
}

bool LumfRepresentationItem::readSheenCompensationModelNode(
    const LumfSheenCompensationModelNode* node, ResourceCache&)
{
    if (!node)
        return false;
    const auto* sheen
        = dynamic_cast<const LumfSheenModelNode*>(node->getLinkedNode("SheenModel", {}));
    // Both parameters come from the linked sheen node, so without it there is nothing to read and
    // the call reports failure with the item unchanged.
    if (!sheen)
        return false;
    setEntryParameter(*this, "Model", sheen->getSheenVariant());
    setEntryParameter(*this, "Variant", MIRAVEL::brdf::readModelVariant(*sheen));
    return true;
}

bool LumfRepresentationItem::readTransmissionModelNode(
    const LumfTransmissionModelNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    // Set here explicitly, so the item has this type whichever transmission node class is read.
    setItemType(RepresentationItemType::TransmissionModel);
    setEntryParameter(*this, "TransmissionModel", node->getTransmissionVariant());
    setEntryParameter(*this, "TransmissionVariant", readTransmissionVariantAttribute(*node));
    setEntryParameter(*this, "FresnelVariant", readFresnelVariantDataset(*node));
    for (const int key : { Key::TransmissionColor, Key::TransmissionNormal, Key::TransmissionIOR,
             Key::TransmissionInternalReflectionAmount })
        readResource(*this, *node, key, cache);

    // These three resources apply to the non-refractive Dirac model alone; on another transmission
    // node they are not looked up.
    if (dynamic_cast<const LumfNonRefractiveDiracTransmissionModelNode*>(node)) {
        for (const int key : { Key::TransmissionSpecularColor, Key::TransmissionSpecularAmount,
                 Key::TransmissionFresnel })
            readResource(*this, *node, key, cache);
    }
    // The geometry term belongs to GGX only. The writer relies on the same split and falls back to
    // Ross2005 when the parameter is missing.
    if (dynamic_cast<const LumfGGXTransmissionModelNode*>(node)) {
        readResource(*this, *node, Key::TransmissionLobes, cache);
        setEntryParameter(*this, "GeometryTerm", readGeometryTermAttribute(*node));
    }
    return true;
}

bool LumfRepresentationItem::readVolumetricNode(
    const LumfVolumetricRepresentationNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    // The phase function is the sole parameter set here; the scattering and absorption quantities
    // are resources.
    setEntryParameter(*this, "PhaseFunction", readPhaseFunctionAttribute(*node));
    for (const int key : { Key::VolumetricPhaseFuncG, Key::VolumetricSigmaS, Key::VolumetricSigmaA,
             Key::VolumetricIOR })
        readResource(*this, *node, key, cache);
    return true;
}

} // namespace lumf::resource
