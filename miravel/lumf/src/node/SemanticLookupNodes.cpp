/*
 * Finds, and on request creates, the lookup operator that a node's resource collection holds under
 * the key of a semantic. The three named accessors only fix the semantic and pass `create` on to
 * the general one.
 */
#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>

#include <string>

namespace lumf {

LumfResourceLookupOperatorNode* getSemanticLookupNode(LumfBaseNode& node, int semantic, bool create)
{
    auto* operators = getResourceCollection(node, create);
    if (!operators)
        return nullptr;
    const std::string name = getResourceSemanticKey(semantic);
    if (name.empty())
        return nullptr;
    // A child already under this name is never replaced: when it is of another class the cast
    // gives null, even with `create` set. Creation is thus reached only when the name is free.
    LumfBaseNode* existing = operators->getChild(name);
    if (existing || !create)
        return dynamic_cast<LumfResourceLookupOperatorNode*>(existing);
    return createTypedChild<LumfResourceLookupOperatorNode>(
        *operators, name, LumfResourceLookupOperatorNode::staticTypeKey(), false);
}

LumfResourceLookupOperatorNode* getLobesLookupNode(LumfBaseNode& node, bool create)
{
    return getSemanticLookupNode(node, SpecularLobes, create);
}

LumfResourceLookupOperatorNode* getFlakeDataLookupNode(LumfBaseNode& node, bool create)
{
    return getSemanticLookupNode(node, FlakesBtfData, create);
}

LumfResourceLookupOperatorNode* getColorLookupNode(LumfBaseNode& node, bool create)
{
    return getSemanticLookupNode(node, DiffuseColor, create);
}

} // namespace lumf
