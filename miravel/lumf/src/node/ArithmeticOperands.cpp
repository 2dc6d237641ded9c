#include <lumf/node/CollectionNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>*
LumfArithmeticResourceOperatorNode::getOperandsEnumeration(bool create)
{
    using Operands = LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>;
    // The group keeps its plain name: operands were never prefixed.
    return getOrCreateTypedChild<Operands>(*this, "Operands", Operands::staticTypeKey(), create);
}

} // namespace lumf
