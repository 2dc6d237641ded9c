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

inline bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace lumf::test
