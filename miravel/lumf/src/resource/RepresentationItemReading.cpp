#include <lumf/resource/LumfRepresentationItem.h>

#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationVersions.h>

#include <ov/base/StringConversion.h>

#include <memory>

// The entry that turns a representation node into an item: version, class,
// processing info, then the first node-family reader that accepts the node.

namespace lumf::resource {

namespace {

/// The representations a material or a layering lists directly (and those
/// kept in an edit) always get a class, the stored or the derived one;
/// nested ones inherit theirs unless they store one.
bool isTopLevelRepresentation(const LumfBaseNode& node)
{
    const LumfBaseNode* grandparent = node.getAncestor(2);
    if (!grandparent || grandparent == &node)
        return true;
    if (dynamic_cast<const LumfMaterialNode*>(grandparent)
        || dynamic_cast<const LumfLayeringOperatorNode*>(grandparent))
        return true;
    return dynamic_cast<const LumfMiravelEditNode*>(grandparent->getParent()) != nullptr;
}

} // namespace

bool LumfRepresentationItem::readFromNode(const LumfRepresentationNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    version = getRepresentationVersion(node, 2);
    if (isTopLevelRepresentation(*node)) {
        const RepresentationClass nodeClass = lumf::getRepresentationClass(*node, true);
        if (nodeClass.isSet())
            representationClass = nodeClass;
    } else if (node->hasDataset("RepresentationClass")) {
        // A nested representation that names its own class (an SVBRDF put
        // under a clear coat, say) keeps it: its lobes are read by that
        // class, and a save must write it back where it was.
        representationClass = lumf::getRepresentationClass(*node, false);
    }
    itemType = node->getFeatureCode();
    readProcessingInfo(node);

    const bool accepted
        = readOperatorNode(dynamic_cast<const LumfRepresentationOperatorNode*>(node), cache)
        || readFilterNode(dynamic_cast<const LumfRepresentationFilterNode*>(node), cache)
        || readDiffuseModelNode(dynamic_cast<const LumfDiffuseModelNode*>(node), cache)
        || readSpecularModelNode(dynamic_cast<const LumfSpecularModelNode*>(node), cache)
        || readSheenModelNode(dynamic_cast<const LumfSheenModelNode*>(node), cache)
        || readLayeredNode(dynamic_cast<const LumfLayeredNode*>(node), cache)
        || readTabulatedBrdfNode(dynamic_cast<const LumfTabulatedBrdfNode*>(node), cache)
        || readFlakesBtfNode(dynamic_cast<const LumfFlakesBtfNode*>(node), cache)
        || readVolumetricNode(dynamic_cast<const LumfVolumetricRepresentationNode*>(node), cache)
        || readCompensationModelNode(
            dynamic_cast<const LumfSpecularCompensationModelNode*>(node), cache)
        || readCompensationModelNode(
            dynamic_cast<const LumfDiffuseCompensationModelNode*>(node), cache)
        || readSheenCompensationModelNode(
            dynamic_cast<const LumfSheenCompensationModelNode*>(node), cache)
        || readTransmissionModelNode(dynamic_cast<const LumfTransmissionModelNode*>(node), cache);
    if (accepted)
        return true;
    // What the readers stored before refusing stays, so a caller still sees
    // the operands that could be read.
    itemType = RepresentationItemType::None;
    setName(node->getTypeKey());
    return false;
}

LumfRepresentationItem* LumfRepresentationItem::addChildFromNode(
    const LumfRepresentationNode* node, ResourceCache& cache)
{
    if (!node)
        return nullptr;
    auto child = std::make_unique<LumfRepresentationItem>(
        RepresentationItemType::None, LumfVersion { -1, -1, -1 });
    child->readFromNode(node, cache);
    return addSubItem(std::move(child));
}

LumfResourceItem* LumfRepresentationItem::setResourceFromNode(
    int key, const LumfResourceOperatorNode* node, ResourceCache& cache)
{
    if (!node)
        return nullptr;
    auto item = std::make_unique<LumfResourceItem>(ResourceOperatorType());
    // A tree that could only partly be read is kept: the user sees what the
    // file holds and may repair it.
    item->initFromOperatorNode(node, cache);
    return setResourceItem(key, std::move(item));
}

void LumfRepresentationItem::readProcessingInfo(const LumfRepresentationNode* node)
{
    if (!node)
        return;
    const std::string linkText = node->readLinkPath("ProcessingInfo", false, std::string());
    if (!linkText.empty()) {
        setStringParameter("ProcessingInfo", ov::utf8_to_wstring(linkText));
        return;
    }
    if (const LumfProcessingInfoNode* info = getProcessingInfo(*node))
        setStringParameter("ProcessingInfo", ov::utf8_to_wstring(info->getName()));
}

} // namespace lumf::resource
