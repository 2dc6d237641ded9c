/*
 * Finds fixed-name child nodes that hang below a material or one of its tool nodes, creating them
 * on request. Each lookup goes down one level at a time and hands the caller's create flag to
 * every step. A null from one level ends the lookup, so callers must be ready for a null result.
 */
#include <lumf/node/PresetNodes.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationQueries.h>

namespace lumf {

namespace {

const std::string lutCollectionName = "com.orvane.HemisphereLUTCollection";
const std::string lutsName = "com.orvane.HemisphereLUTs";
const std::string editName = "miravel.edit";
const std::string presetsName = "Presets";
const std::string inputSemanticsName = "InputSemantics";

} // namespace

LumfMaterialNode::HemisphereLUTCollectionNode* LumfMaterialNode::getHemisphereLUTCollection(
    LumfBaseNode& node, bool create)
{
    // Older files name the collection differently; it wins over the newer name.
    if (auto* older = dynamic_cast<HemisphereLUTCollectionNode*>(node.getChild(lutCollectionName)))
        return older;
    // A child under the older name that has another type fails the cast and also ends up here.
    // Creation uses the newer name only.
    return getOrCreateTypedChild<HemisphereLUTCollectionNode>(
        node, lutsName, HemisphereLUTCollectionNode::staticTypeKey(), create);
}

LumfPresetCollectionNode* getPresetsNode(const LumfBaseNode& node, bool create)
{
    // A node without an owning material gives null even when create is set.
    LumfMaterialNode* material = getOwningMaterial(node);
    LumfMiravelToolCollectionNode* tools
        = material ? material->getMiravelToolsNode(create) : nullptr;
    if (!tools)
        return nullptr;
    auto* edit = getOrCreateTypedChild<LumfMiravelEditNode>(
        *tools, editName, LumfMiravelEditNode::staticTypeKey(), create);
    return edit ? getOrCreateTypedChild<LumfPresetCollectionNode>(
               *edit, presetsName, LumfPresetCollectionNode::staticTypeKey(), create)
                : nullptr;
}

LumfMiravelEditNode::InputSemanticsNode* LumfMiravelEditNode::getEditInputSemantics(bool create)
{
    // The semantics belong to the edit in progress, so without that node there is nowhere to look
    // or create.
    LumfRegularNode* inProgress = getEditInProgressNode(create);
    return inProgress ? getOrCreateTypedChild<InputSemanticsNode>(
               *inProgress, inputSemanticsName, InputSemanticsNode::staticTypeKey(), create)
                      : nullptr;
}

} // namespace lumf
