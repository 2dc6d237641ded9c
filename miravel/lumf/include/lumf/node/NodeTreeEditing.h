#pragma once

#include <lumf/NodeRegistry.h>
#include <lumf/node/LumfBaseNode.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lumf {

// Editing operations that keep enumerations numbered. Node arguments and
// results are borrowed; a removal may delete the node it removes. One thread
// at a time per file; refusals log on the "Lumf" channel (see LumfBaseNode).

/// Removes `node` from its parent and renumbers the parent when it is an
/// enumeration. False for null, for the root and when the removal fails.
bool removeNode(LumfBaseNode* node);

/// Moves `node` under `target` as `targetName` (empty: keeps its name, or
/// appends in an enumeration) and renumbers the enumeration it left. The
/// node itself when it already is there under that name; null for null
/// arguments, the root and every refusal of `LumfBaseNode::moveChild`.
LumfBaseNode* moveNode(
    LumfBaseNode* node, LumfBaseNode* target, const std::string& targetName, bool overwrite);

/// Moves the node at the relative `path` below `sourceRoot` to the same
/// place below `targetRoot`, creating missing intermediate groups there with
/// the source groups' type keys, and then removes the source groups left
/// empty (never `sourceRoot`). Null when a root is null or read-only, the
/// path is empty or names nothing, an intermediate target group has another
/// type key or cannot be made (groups made so far stay), or the move fails.
LumfBaseNode* moveNodeByPath(LumfBaseNode* sourceRoot, const std::string& path,
    LumfBaseNode* targetRoot, const std::string& targetName, bool overwrite);

/// The value of an index name's digits. Throws std::invalid_argument
/// ("failed to interpret ... as a number of type ...") for a text that is not
/// all digits and std::out_of_range for a value beyond 64 bits.
std::uint64_t parseUnsignedNumber(const std::string& text);

/// True when the registry makes a node of class Node for `typeKey`; the
/// trial node is deleted at once.
template <class Node> bool registryMakesClass(const std::string& typeKey)
{
    const std::unique_ptr<LumfBaseNode> trial(createNodeByTypeKey(getNodeRegistry(), typeKey));
    return dynamic_cast<Node*>(trial.get()) != nullptr;
}

/// A new child of class Node under `typeKey` (`createChild`); null when the
/// registry gives another class for that key or the creation is refused.
template <class Node>
Node* createTypedChild(
    LumfBaseNode& parent, const std::string& name, const std::string& typeKey, bool overwrite)
{
    if (!registryMakesClass<Node>(typeKey))
        return nullptr;
    return dynamic_cast<Node*>(parent.createChild(name, typeKey, overwrite));
}

/// A new data child named by the decimal text of `node`'s child count, so
/// that children "0", "1", ... stay dense; null when refused or the name is
/// taken.
LumfDataNode* appendDataNode(LumfBaseNode& node);

/// The child `name` when it is of class Node. Otherwise, with `create`, a new
/// child of that class replacing whatever had the name; else null. Null as
/// well when the creation is refused (read-only file).
template <class Node>
Node* getOrCreateTypedChild(
    LumfBaseNode& parent, const std::string& name, const std::string& typeKey, bool create)
{
    if (Node* existing = dynamic_cast<Node*>(parent.getChild(name)))
        return existing;
    return create ? createTypedChild<Node>(parent, name, typeKey, true) : nullptr;
}

} // namespace lumf
