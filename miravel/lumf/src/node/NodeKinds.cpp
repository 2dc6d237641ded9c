/*
 * Answers class questions by dynamic_cast, so nodes of derived classes count too, and callers need
 * not include the node headers.
 */
#include "NodeKinds.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

bool isRepresentationNode(const LumfBaseNode& node)
{
    return dynamic_cast<const LumfRepresentationNode*>(&node) != nullptr;
}

bool isChunkLookupOperatorNode(const LumfBaseNode& node)
{
    return dynamic_cast<const LumfChunkLookupOperatorNode*>(&node) != nullptr;
}

} // namespace lumf
