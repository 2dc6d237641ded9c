#pragma once

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/NodeTypeKey.h>

namespace lumf {

/// Plain node, key "com.orvane.Regular": the class of the root, of groups
/// without a type key and of groups whose key no class is registered for, and
/// the base of every node class that is not a plain collection or enumeration.
/// Adds no data (see LumfBaseNode for ownership and threads).
class LumfRegularNode : public LumfBaseNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
