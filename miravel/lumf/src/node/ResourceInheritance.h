#pragma once

#include <lumf/node/ResourceNodes.h>

namespace lumf::detail {

/// The node's parent when that is a resource node, else null: the next step
/// of an inherited lookup.
inline const LumfResourceNode* resourceParentOf(const LumfBaseNode& node)
{
    return dynamic_cast<const LumfResourceNode*>(node.getParent());
}

/// Runs `read` on the node and then on each resource ancestor until one
/// succeeds; false when the walk ends at a parent that is no resource.
template <class Read> bool readInherited(const LumfBaseNode& node, Read read)
{
    for (const LumfBaseNode* current = &node; current; current = resourceParentOf(*current)) {
        if (read(*current))
            return true;
    }
    return false;
}

/// True in a file of format major version 0 (or below) when the caller allows
/// the legacy places.
bool usesLegacyFallback(const LumfBaseNode& node, bool noLegacy);

} // namespace lumf::detail
