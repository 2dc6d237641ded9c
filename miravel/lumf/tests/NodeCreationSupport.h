#pragma once

#include <lumf/NodeRegistry.h>
#include <lumf/node/LumfBaseNode.h>

#include <memory>
#include <string>

namespace lumf::test {

/// A fresh node of the registered class of `key`, or null.
inline std::unique_ptr<LumfBaseNode> create(const std::string& key)
{
    return std::unique_ptr<LumfBaseNode>(createNodeByTypeKey(getNodeRegistry(), key));
}

} // namespace lumf::test
