#include <lumf/node/ResourceOperatorNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfResourceOperatorNode, "ResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfArithmeticResourceOperatorNode, "ArithmeticResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceLookupOperatorNode, "ResourceLookupOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfChunkLookupOperatorNode, "ChunkLookupOperator")

} // namespace lumf
