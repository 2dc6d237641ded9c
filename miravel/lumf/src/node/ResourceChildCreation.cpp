#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <string>

// Children that resource nodes and their collections grow: a lookup
// operator under a resource, and the next data member of an enumeration.

namespace lumf {

LumfResourceLookupOperatorNode* LumfResourceNode::createResourceLookupOperatorNode(
    const std::string& name, bool replace)
{
    return createTypedChild<LumfResourceLookupOperatorNode>(
        *this, name, LumfResourceLookupOperatorNode::staticTypeKey(), replace);
}

LumfDataNode* appendDataNode(LumfBaseNode& node)
{
    return createTypedChild<LumfDataNode>(
        node, std::to_string(node.getNumChildren()), LumfDataNode::staticTypeKey(), false);
}

} // namespace lumf
