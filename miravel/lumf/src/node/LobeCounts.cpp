#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

namespace {

const std::string lobesOperatorName = "Lobes";

} // namespace

LumfResourceOperatorNode* getLobesResourceOperator(const LumfRepresentationNode& representation)
{
    const auto* operators = representation.getResourcesChild();
    return operators
        ? dynamic_cast<LumfResourceOperatorNode*>(operators->getChild(lobesOperatorName))
        : nullptr;
}

LumfResourceLookupOperatorNode* getLobesLookupNode(LumfBaseNode& node, bool create)
{
    auto* operators = getResourceCollection(node, create);
    if (!operators)
        return nullptr;
    LumfBaseNode* existing = operators->getChild(lobesOperatorName);
    if (existing || !create)
        return dynamic_cast<LumfResourceLookupOperatorNode*>(existing);
    return createTypedChild<LumfResourceLookupOperatorNode>(
        *operators, lobesOperatorName, LumfResourceLookupOperatorNode::staticTypeKey(), false);
}

int getNumLobes(const LumfRepresentationNode&)
{
    return 1;
}

std::optional<WardModelVariant> getWardModelVariant(const LumfWardSpecularModelNode&)
{
    return std::nullopt;
}

} // namespace lumf
