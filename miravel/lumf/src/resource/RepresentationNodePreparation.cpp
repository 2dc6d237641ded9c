/*
 * Supplies the node that a representation is to be written into, reusing the one at the wanted
 * index or creating one with the given type key. prepareRepresentationNode chooses between the
 * material's representations list and its edit input. Either path may change the index through the
 * reference, so a caller has to read it again after the call. A null result means that no node of
 * a representation class could be had.
 */
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/RepresentationNodePreparation.h>

#include <string>

namespace lumf::resource {

namespace {

/// `node` when it already has `typeKey`, else a new node of that key under
/// its name in `parent`, as a representation.
LumfRepresentationNode* retyped(
    LumfBaseNode& parent, LumfBaseNode* node, const std::string& typeKey)
{
    if (node->getTypeKey() == typeKey)
        return dynamic_cast<LumfRepresentationNode*>(node);
    const std::string name = node->getName();
    return dynamic_cast<LumfRepresentationNode*>(parent.createChild(name, typeKey, true));
}

LumfRepresentationNode* prepareInRepresentations(
    LumfMaterialNode& material, int& index, const std::string& typeKey)
{
    const int count = int(getNumRepresentations(material));
    LumfBaseNode* list = material.getRepresentationsNode(true);
    if (!list)
        return nullptr;
    // An index outside the list means append: with 3 representations, both -1 and 7 become 3.
    if (index < 0 || index >= count) {
        index = count;
        return appendRepresentationNode(*list, typeKey);
    }
    LumfBaseNode* existing = getRepresentation(material, std::size_t(index));
    if (!existing)
        existing = LumfBaseNode::resolvePath(list, std::to_string(index));
    if (!existing)
        return nullptr;
    return retyped(*existing->getParent(), existing, typeKey);
}

LumfRepresentationNode* prepareInEditInput(
    LumfMaterialNode& material, int& index, const std::string& typeKey)
{
    LumfMiravelEditNode* edit = material.getMiravelEditNode(true);
    LumfBaseNode* list = edit ? edit->getEditInputSemantics(true) : nullptr;
    if (!list)
        return nullptr;
    // The search starts after the material's own representations and skips numbers already used by
    // representations here: with 3 representations and children "3" and "4", the index becomes 5.
    // A non-negative index is kept as given, even past the end.
    if (index < 0) {
        index = int(getNumRepresentations(material));
        while (dynamic_cast<LumfRepresentationNode*>(list->getChild(std::to_string(index))))
            ++index;
    }
    const std::string name = std::to_string(index);
    LumfBaseNode* existing = list->getChild(name);
    if (dynamic_cast<LumfRepresentationNode*>(existing))
        return retyped(*list, existing, typeKey);
    return dynamic_cast<LumfRepresentationNode*>(list->createChild(name, typeKey, true));
}

} // namespace

LumfRepresentationNode* prepareRepresentationNode(
    LumfMaterialNode& material, int& index, bool asEditInput, const std::string& typeKey)
{
    if (typeKey.empty())
        return nullptr;
    return asEditInput ? prepareInEditInput(material, index, typeKey)
                       : prepareInRepresentations(material, index, typeKey);
}

LumfRepresentationNode* appendRepresentationNode(LumfBaseNode& list, const std::string& typeKey)
{
    const std::string name = std::to_string(list.getNumChildren());
    LumfBaseNode* child = list.createChild(name, typeKey, false);
    if (!child)
        return nullptr;
    // The class is known only once the child exists, so a child of another class is taken out
    // again and does not stay behind as an unusable entry.
    auto* representation = dynamic_cast<LumfRepresentationNode*>(child);
    if (!representation)
        list.removeChild(name);
    return representation;
}

} // namespace lumf::resource
