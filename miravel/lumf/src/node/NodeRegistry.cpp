#include <lumf/NodeRegistry.h>

#include <lumf/node/NodeClasses.h>

#include <lumf/RegisterDecoderFactory.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumf {

namespace {

template <typename Node> LumfBaseNode* makeNode()
{
    return new Node();
}

template <typename Node> void addOne(NodeRegistry& types)
{
    if (!MIRAVEL::decode::registerDecoderFactory(types, Node::staticTypeKey(), &makeNode<Node>))
        throw std::invalid_argument("name already registered");
}

/// Registers the classes in the order given; the first duplicate key throws
/// and leaves the later classes out.
template <typename... Nodes> void add(NodeRegistry& types)
{
    (addOne<Nodes>(types), ...);
}

template <class E> using Collection = LumfCollectionNode<E, LumfBaseNode>;
template <class E> using Enumeration = LumfEnumerationNode<E, LumfBaseNode>;

/// Registers a class, then its enumeration and its collection, as most rows do.
template <typename Node> void addWithComposites(NodeRegistry& types)
{
    add<Node, Enumeration<Node>, Collection<Node>>(types);
}

// Keys older writers stored, with the accessor of the current key; a key
// matches at most one row.
struct LegacyTypeKey {
    std::string_view legacyKey;
    const std::string& (*currentKey)();
};

const std::array<LegacyTypeKey, 9> legacyTypeKeys { {
    { "com.orvane.RepresentationLookup", &LumfRepresentationLookupNode::typeName },
    { "com.orvane.CarpaintV1Flakes", &LumfCarpaintFlakesNode::staticTypeKey },
    { "com.orvane.legacy.CarpaintV1", &LumfCarpaintNode::staticTypeKey },
    { "com.orvane.Collection<com.orvane.Resource,com.orvane.Resource>",
        &LumfResourceCollectionNode::staticTypeKey },
    { "com.orvane.Enumeration<com.orvane.Resource>", &LumfResourceEnumerationNode::staticTypeKey },
    { "com.orvane.ResourceLookup", &LumfResourceLookupOperatorNode::staticTypeKey },
    { "com.orvane.Collection<com.orvane.ResourceLookup>",
        &LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>::staticTypeKey },
    { "com.orvane.ChunkLookup", &LumfChunkLookupOperatorNode::staticTypeKey },
    { "com.orvane.uniform", &LumfUniformNode::staticTypeKey },
} };

// The candidate current key for `key`: from the table, else `key` without its
// first "legacy.", else `key` itself.
std::string legacyCandidate(const std::string& key)
{
    for (const auto& row : legacyTypeKeys) {
        if (key == row.legacyKey)
            return row.currentKey();
    }
    constexpr std::string_view marker = "legacy.";
    std::string candidate = key;
    if (const auto at = candidate.find(marker); at != std::string::npos)
        candidate.erase(at, marker.size());
    return candidate;
}

} // namespace

const NodeRegistry& getNodeRegistry()
{
    static const NodeRegistry registry = registerNodeTypes();
    return registry;
}

namespace {
// Fills the registry before `main`, so that every thread afterwards only reads.
[[maybe_unused]] const NodeRegistry& registryBuiltAtStartUp = getNodeRegistry();
} // namespace

// One registration per row of the node class list, in its order (that of
// the format's registration table). Naming every class here, rather than in
// registrars spread over sources, keeps the linker from dropping any.
#define LUMF_REGISTER(kind, Class, Element) LUMF_REGISTER_##kind(Class, Element)
#define LUMF_REGISTER_PLAIN(Class, Element) add<Class>(types);
#define LUMF_REGISTER_ABSTRACT(Class, Element)
#define LUMF_REGISTER_WITH_COMPOSITES(Class, Element) addWithComposites<Class>(types);
#define LUMF_REGISTER_WITH_COLLECTION(Class, Element) add<Class, Collection<Class>>(types);
#define LUMF_REGISTER_COLLECTION_OF(Class, Element) add<Collection<Element>>(types);
#define LUMF_REGISTER_ENUMERATION_OF(Class, Element) add<Enumeration<Element>>(types);
#define LUMF_REGISTER_NAMED_COLLECTION(Class, Element) add<Class>(types);
#define LUMF_REGISTER_NAMED_ENUMERATION(Class, Element) add<Class>(types);
#define LUMF_REGISTER_ENUMERATION_OF_REGULAR(Class, Element)                                       \
    add<LumfEnumerationNode<Element, LumfRegularNode>>(types);

NodeRegistry registerNodeTypes()
{
    NodeRegistry types;
    LUMF_NODE_CLASS_LIST(LUMF_REGISTER)
    return types;
}

LumfBaseNode* createNodeByTypeKey(const NodeRegistry& types, const std::string& key)
{
    const auto found = types.find(key);
    return found == types.end() ? nullptr : found->second();
}

bool isKnownTypeKey(const NodeRegistry& types, std::string& key)
{
    if (types.count(key) > 0)
        return true;
    // One translation only: a candidate that is itself a legacy key stays
    // unregistered.
    std::string candidate = legacyCandidate(key);
    if (candidate == key || types.count(candidate) == 0)
        return false;
    key = std::move(candidate);
    return true;
}

} // namespace lumf
