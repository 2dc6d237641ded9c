/*
 * Finds, or on request creates, the operator stored under a semantic's key in a representation's
 * resource collection. One template does the work, and the public functions only choose the
 * operator class.
 */
#include <lumf/node/ResourceOperatorSlots.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>

#include <string>

namespace lumf {
namespace {

template <class Operator>
Operator* getOperatorOfSemantic(LumfBaseNode& representation, int semantic, bool create)
{
    const std::string name = getResourceSemanticKey(semantic);
    // Tested before the collection is fetched, so that a semantic without a key cannot cause a
    // collection to be created.
    if (name.empty())
        return nullptr;
    LumfBaseNode* collection = getResourceCollection(representation, create);
    if (!collection)
        return nullptr;
    // The template argument sets both the class expected of the child and the type key handed over
    // for creating it.
    return getOrCreateTypedChild<Operator>(*collection, name, Operator::staticTypeKey(), create);
}

} // namespace

LumfArithmeticResourceOperatorNode* getArithmeticResourceOperatorNode(
    LumfBaseNode& representation, int semantic, bool create)
{
    return getOperatorOfSemantic<LumfArithmeticResourceOperatorNode>(
        representation, semantic, create);
}

LumfResourceLookupOperatorNode* getResourceLookupOperatorNode(
    LumfBaseNode& representation, int semantic, bool create)
{
    return getOperatorOfSemantic<LumfResourceLookupOperatorNode>(representation, semantic, create);
}

bool isResourceLookupOperatorKnown()
{
    return registryMakesClass<LumfResourceLookupOperatorNode>(
        LumfResourceLookupOperatorNode::staticTypeKey());
}

} // namespace lumf
