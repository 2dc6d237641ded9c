#pragma once

#include <lumf/node/LumfBaseNode.h>

#include <string>

namespace lumf {

/// The child `name` of `node` when it is a `Node`, else null.
template <typename Node> Node* childAs(const LumfBaseNode& node, const std::string& name)
{
    return dynamic_cast<Node*>(node.getChild(name));
}

} // namespace lumf
