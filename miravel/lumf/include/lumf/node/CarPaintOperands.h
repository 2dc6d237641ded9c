#pragma once

#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationQueries.h>

#include <cstdint>
#include <string>

// The operands of a representation or representation operator: the children
// "0", "1", ... of its enumeration "com.orvane.Operands". Node arguments and
// results are borrowed; one thread at a time per file. Creations refused on a
// read-only file (logged on the "Lumf" channel) give null; nothing throws
// beyond what reading the tree throws ("HDF5 call failed").

namespace lumf {

/// The child "com.orvane.Operands" as an enumeration of representations;
/// with `create` a missing one (or one of another class) is made. Null when
/// missing and not made.
LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>* getOrCreateOperandsNode(
    LumfBaseNode& container, bool create);

/// The operand of class Node with the lowest index, or null.
template <class Node> Node* findFirstOperand(const LumfBaseNode& container)
{
    const auto* operands = getOperandsNode(container);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    for (std::uint64_t index = 0; index < count; ++index)
        if (auto* operand = dynamic_cast<Node*>(getRepresentationByIndex(operands, index)))
            return operand;
    return nullptr;
}

/// A new operand of class Node under `typeKey`, named by the current operand
/// count so that it comes last (the operands child made when missing). Null
/// when the registry gives another class for the key or a creation is refused.
template <class Node> Node* appendOperand(LumfBaseNode& container, const std::string& typeKey)
{
    auto* operands = getOrCreateOperandsNode(container, true);
    if (!operands || !registryMakesClass<Node>(typeKey))
        return nullptr;
    return dynamic_cast<Node*>(
        operands->createChild(std::to_string(operands->getNumChildren()), typeKey, false));
}

/// The first operand of class Node or, with `create`, a new last one.
template <class Node>
Node* getOrAppendOperand(LumfBaseNode& container, const std::string& typeKey, bool create)
{
    if (Node* existing = findFirstOperand<Node>(container))
        return existing;
    return create ? appendOperand<Node>(container, typeKey) : nullptr;
}

} // namespace lumf
