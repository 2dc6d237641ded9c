/*
 * Finds or creates a node's input representation, a child under one fixed name, and finds the
 * nearest summation operator above a node.
 */
#include <lumf/node/RepresentationInputs.h>

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>

namespace lumf {

namespace {

const std::string inputName = "com.orvane.Input";

} // namespace

LumfSummationOperatorNode* findEnclosingSummationOperatorNode(const LumfBaseNode* node)
{
    // The walk starts at the parent, so a summation operator passed in does not find itself.
    for (LumfBaseNode* ancestor = node ? node->getParent() : nullptr; ancestor;
         ancestor = ancestor->getParent()) {
        if (auto* summation = dynamic_cast<LumfSummationOperatorNode*>(ancestor))
            return summation;
    }
    return nullptr;
}

LumfRepresentationNode* getInputNode(const LumfBaseNode* node)
{
    return node ? dynamic_cast<LumfRepresentationNode*>(node->getChild(inputName)) : nullptr;
}

LumfRepresentationNode* getOrCreateInputNode(
    LumfBaseNode* node, bool create, const std::string& typeKey)
{
    if (!create || !node)
        return getInputNode(node);
    // Only a child whose type key matches exactly is reused; a missing one or one of another type
    // goes through createChild.
    LumfBaseNode* existing = node->getChild(inputName);
    if (!existing || existing->getTypeKey() != typeKey)
        existing = node->createChild(inputName, typeKey, true);
    return dynamic_cast<LumfRepresentationNode*>(existing);
}

} // namespace lumf
