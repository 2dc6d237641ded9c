// Writing a representation item into a material file: the node it goes to,
// its class and description, its resource trees, its sub-items and the
// version stamp. The class-specific parameters are written elsewhere.

#include <lumf/LumfFile.h>
#include <lumf/LumfVersion.h>
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationInputs.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationNodePreparation.h>
#include <lumf/resource/RepresentationVersions.h>

#include <algorithm>
#include <memory>
#include <string>

namespace lumf::resource {

namespace {

constexpr int specularAmountKey = 3;
constexpr unsigned int sharedTexturesFeature = 21;
const std::string operandsName = "com.orvane.Operands";
const std::string operandsTypeKey = "com.orvane.Enumeration<com.orvane.Representation>";

bool isFilterItem(const LumfRepresentationItem& item)
{
    const int type = item.getItemType();
    return type == RepresentationItemType::ClearCoatFilter
        || type == RepresentationItemType::TransparencyFilter
        || type == RepresentationItemType::DisplacementFilter;
}

/// `item`, or for a filter that does nothing the first item below it that
/// is no such filter; null when the chain runs out of sub-items.
LumfRepresentationItem* skipInactiveFilters(LumfRepresentationItem* item)
{
    while (item && isFilterItem(*item) && item->getNumEnabledResources() == 0)
        item = item->getNumSubItems() > 0 ? item->getSubItem(0) : nullptr;
    return item;
}

/// Whether a texture written in this save is referenced from more than one
/// material, which older readers cannot resolve.
bool sharesTextureAcrossMaterials(const WrittenResourceMap& written)
{
    for (const auto& [resource, referencing] : written) {
        if (!resource || !resource->isTexture || referencing.empty())
            continue;
        const LumfMaterialNode* first = getMaterialNode(*referencing.front());
        for (const LumfResourceLookupOperatorNode* node : referencing)
            if (getMaterialNode(*node) != first)
                return true;
    }
    return false;
}

/// The resource writer shares the map of the whole save; it never owns it.
std::shared_ptr<WrittenResourceMap> borrowed(WrittenResourceMap* written)
{
    return std::shared_ptr<WrittenResourceMap>(std::shared_ptr<void>(), written);
}

/// The operand node `position` of `op`, made for `typeKey` (replacing one of
/// another key, appending to the operands when missing); null when refused.
LumfRepresentationNode* prepareOperandNode(
    LumfRepresentationNode& op, std::size_t position, const std::string& typeKey)
{
    LumfBaseNode* operands = getOperandsNode(op);
    if (!operands)
        operands = op.createChild(operandsName, operandsTypeKey, false);
    if (!operands)
        return nullptr;
    LumfRepresentationNode* existing = getRepresentationByIndex(operands, position);
    if (!existing)
        return appendRepresentationNode(*operands, typeKey);
    if (existing->getTypeKey() == typeKey)
        return existing;
    // The replacement deletes `existing`, name included.
    const std::string name = existing->getName();
    return dynamic_cast<LumfRepresentationNode*>(operands->createChild(name, typeKey, true));
}

/// Removes the operand nodes from "keep" on, last first so the enumeration
/// never has gaps: a reader would take them as further operands.
bool removeSurplusOperandNodes(LumfRepresentationNode& op, std::size_t keep)
{
    LumfBaseNode* operands = getOperandsNode(op);
    if (!operands)
        return true;
    for (std::size_t count = operands->getNumChildren(); count > keep; --count)
        if (!operands->removeChild(std::to_string(count - 1)))
            return false;
    return true;
}

} // namespace

bool LumfRepresentationItem::writeToFile(LumfMaterialNode* materialNode, int* writtenIndex,
    int writeMode, bool asEditInput, std::shared_ptr<WrittenResourceMap> written)
{
    if (!materialNode || materialNode->isFileReadOnly())
        return false;
    // An ordinary save leaves out filters that do nothing (a disabled clear
    // coat), writing what they filter in their place.
    LumfRepresentationItem* target = asEditInput ? this : skipInactiveFilters(this);
    if (!target)
        return false;

    int position = writtenIndex ? *writtenIndex : index;
    LumfRepresentationNode* node
        = prepareRepresentationNode(*materialNode, position, asEditInput, target->getNodeTypeKey());
    index = node ? position : -1;
    if (writtenIndex)
        *writtenIndex = index;
    if (!node)
        return false;

    if (!written)
        written = std::make_shared<WrittenResourceMap>();
    const bool ok = target->storeParameters(node, writeMode, written.get(), !asEditInput);
    if (target != this)
        storeClassAndDescription(node);
    if (ok)
        node->getFile()->updateVersion();
    return ok;
}

bool LumfRepresentationItem::storeParameters(
    LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled)
{
    if (!node)
        return false;
    // All three run even after a failure, so that as much as possible is kept.
    bool ok = storeModelParameters(node, onlyEnabled);
    ok = storeResources(node, writeMode, written, onlyEnabled) && ok;
    ok = storeChildren(node, writeMode, written, onlyEnabled) && ok;

    LumfVersion stamped = version;
    if (stamped < LumfVersion { 0, 1, 0 })
        stamped = getMinimumVersionForItem(this);
    if (written && sharesTextureAcrossMaterials(*written))
        stamped = std::max(stamped, getMinimumVersionForFeature(sharedTexturesFeature));
    node->setVersion(stamped, false, false);
    return ok;
}

bool LumfRepresentationItem::storeResources(
    LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled)
{
    if (!node)
        return false;
    const std::shared_ptr<WrittenResourceMap> shared = borrowed(written);
    bool ok = true;
    for (const auto& [key, resource] : resources)
        ok = resource->writeToFile(node, key, onlyEnabled, writeMode, shared, false) && ok;

    // A compensation model without a specular amount of its own compensates
    // the one of the specular model beside it.
    if (!dynamic_cast<LumfCompensationModelNode*>(node) || hasResource(specularAmountKey)
        || hasParameter("NonDefaultSpecularModel"))
        return ok;
    const LumfRepresentationItem* summation = findEnclosingSummation();
    const LumfRepresentationItem* specular
        = summation ? summation->findChild(RepresentationItemType::SpecularModel) : nullptr;
    const LumfResourceItem* amount
        = specular ? specular->findResource(specularAmountKey, false) : nullptr;
    if (!amount)
        return ok;
    LumfRepresentationItem carrier;
    LumfResourceItem* copy = carrier.setResourceItem(
        specularAmountKey, std::make_unique<LumfResourceItem>(*amount, false));
    return copy && copy->writeToFile(node, specularAmountKey, onlyEnabled, writeMode, shared, false)
        && ok;
}

bool LumfRepresentationItem::storeChildren(
    LumfRepresentationNode* node, int writeMode, WrittenResourceMap* written, bool onlyEnabled)
{
    if (!node)
        return false;
    if (dynamic_cast<LumfRepresentationFilterNode*>(node)) {
        if (subItems.empty())
            return true;
        if (subItems.size() > 1)
            return false;
        LumfRepresentationItem* input
            = onlyEnabled ? skipInactiveFilters(subItems.front().get()) : subItems.front().get();
        if (!input)
            return true;
        const std::string typeKey = input->getNodeTypeKey();
        if (typeKey.empty())
            return false;
        LumfRepresentationNode* inputNode = getOrCreateInputNode(node, true, typeKey);
        return inputNode && input->storeParameters(inputNode, writeMode, written, onlyEnabled);
    }
    if (!dynamic_cast<LumfRepresentationOperatorNode*>(node))
        return true;

    bool ok = true;
    for (std::size_t position = 0; position < subItems.size(); ++position) {
        LumfRepresentationItem* operand = subItems[position].get();
        if (onlyEnabled)
            operand = skipInactiveFilters(operand);
        if (!operand)
            continue;
        const std::string typeKey = operand->getNodeTypeKey();
        if (typeKey.empty()) {
            ok = false;
            continue;
        }
        LumfRepresentationNode* operandNode = prepareOperandNode(*node, position, typeKey);
        ok = operandNode && operand->storeParameters(operandNode, writeMode, written, onlyEnabled)
            && ok;
    }
    return removeSurplusOperandNodes(*node, subItems.size()) && ok;
}

bool LumfRepresentationItem::storeClassAndDescription(LumfRepresentationNode* node)
{
    if (!node)
        return false;
    if (representationClass.isSet())
        node->writeStringData("RepresentationClass", representationClass.wstring());
    if (!description.empty())
        node->writeStringData("RepresentationDescription", description);
    const std::string processingInfo = getNarrowStringParameter("ProcessingInfo");
    if (!processingInfo.empty()
        && dynamic_cast<LumfProcessingInfoNode*>(node->getNodeByLinkPath(processingInfo)))
        node->writeLink("ProcessingInfo", processingInfo);
    return true;
}

} // namespace lumf::resource
