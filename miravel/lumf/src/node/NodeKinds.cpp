#include "NodeKinds.h"

#include <lumf/node/LumfBaseNode.h>

namespace lumf {

bool isRepresentationNode(const LumfBaseNode& node)
{
    return node.isRepresentation();
}

bool isChunkLookupOperatorNode(const LumfBaseNode& node)
{
    return node.getTypeKey() == "com.orvane.ChunkLookupOperator";
}

} // namespace lumf
