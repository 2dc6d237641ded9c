#include <lumf/NodeRegistry.h>

#include <lumf/node/LumfRegularNode.h>

#include <stdexcept>

namespace lumf {

namespace {

template <typename Node> LumfBaseNode* makeNode()
{
    return new Node();
}

template <typename Node> void add(NodeRegistry& registry)
{
    if (!registry.emplace(Node::staticTypeKey(), &makeNode<Node>).second)
        throw std::invalid_argument("name already registered");
}

const NodeRegistry registry = registerNodeTypes();

} // namespace

const NodeRegistry& getNodeRegistry()
{
    return registry;
}

NodeRegistry registerNodeTypes()
{
    NodeRegistry types;
    add<LumfRegularNode>(types);
    return types;
}

LumfBaseNode* createNodeByTypeKey(const NodeRegistry& types, const std::string& key)
{
    const auto found = types.find(key);
    return found == types.end() ? nullptr : found->second();
}

bool isKnownTypeKey(const NodeRegistry& types, std::string& key)
{
    return types.count(key) > 0;
}

} // namespace lumf
