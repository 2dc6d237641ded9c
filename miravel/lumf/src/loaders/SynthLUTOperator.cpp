/*
 * Finds the "SynthLUT" lookup operator in a node's resource collection, or creates it there on
 * request.
 */
#include <lumf/loaders/SynthLUTOperator.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

LumfResourceLookupOperatorNode* getSynthLUTOperator(LumfBaseNode& node, bool create)
{
    auto* resources = getResourceCollection(node, create);
    if (!resources)
        return nullptr;
    const char* const name = "SynthLUT";
    if (auto* found = dynamic_cast<LumfResourceLookupOperatorNode*>(resources->getChild(name)))
        return found;
    // A child of this name but another class is kept, not replaced: the caller gets null even with
    // `create`.
    if (!create || resources->getChild(name))
        return nullptr;
    return dynamic_cast<LumfResourceLookupOperatorNode*>(
        resources->createChild(name, LumfResourceLookupOperatorNode::staticTypeKey(), false));
}

} // namespace lumf
