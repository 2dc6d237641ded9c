/*
 * Looks up the operator node before touching the item or the cache, so that a missing resource
 * costs only the search and changes neither.
 */
#include "RepresentationReadingSupport.h"

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf::resource {

LumfResourceItem* readResource(
    LumfRepresentationItem& item, const LumfBaseNode& node, int key, ResourceCache& cache)
{
    const LumfResourceOperatorNode* operatorNode = findResourceOperatorNode(node, key);
    if (!operatorNode)
        return nullptr;
    return item.setResourceFromNode(key, operatorNode, cache);
}

} // namespace lumf::resource
