#include "RepresentationDescriptionRules.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/ResourceCache.h>

#include <exception>
#include <string>
#include <vector>

namespace lumf::resource::detail {

namespace {

/// `node` itself when it is of class Node, else the only such node below it.
template <class Node> Node* findSelfOrOnlyDescendant(const LumfBaseNode& node)
{
    // The node queries hand out mutable nodes of a tree they only read; so
    // do these searches.
    if (auto* self = dynamic_cast<Node*>(const_cast<LumfBaseNode*>(&node)))
        return self;
    std::vector<Node*> found;
    collectDescendantNodes(node, found, false);
    return found.size() == 1 ? found.front() : nullptr;
}

void collectRepresentationsBelow(
    const LumfBaseNode& node, std::vector<LumfRepresentationNode*>& out)
{
    for (const std::string& name : node.getChildNames()) {
        LumfBaseNode* child = node.getChild(name);
        if (!child)
            continue;
        if (auto* representation = dynamic_cast<LumfRepresentationNode*>(child))
            out.push_back(representation);
        collectRepresentationsBelow(*child, out);
    }
}

/// True when the clear coat's "IOR" operator computes data with a value
/// other than 1.0 on its first level.
bool hasRefractingIor(LumfClearCoatFilterNode& coat)
{
    auto* resources = getResourceCollection(coat, false);
    if (!resources)
        return false;
    const auto* ior = dynamic_cast<const LumfResourceOperatorNode*>(
        resources->getChild(getResourceSemanticKey(ClearCoatIOR)));
    if (!ior)
        return false;
    try {
        ResourceCache cache;
        const LumfResourceItem item(ior, cache);
        const ResourcePtr data = item.computeResource();
        return data && data->differsFrom(1.0f, 0);
    } catch (const std::exception&) {
        // Descriptions are built for every material of a scanned folder: an
        // IOR resource that cannot be computed only means the coat cannot be
        // shown as refracting.
        return false;
    }
}

} // namespace

LumfLayeringOperatorNode* findLayeringOperator(const LumfBaseNode& node)
{
    return findSelfOrOnlyDescendant<LumfLayeringOperatorNode>(node);
}

LumfRepresentationNode* findOnlyRepresentation(const LumfBaseNode& node)
{
    if (auto* self = dynamic_cast<LumfRepresentationNode*>(const_cast<LumfBaseNode*>(&node)))
        return self;
    std::vector<LumfRepresentationNode*> found;
    collectRepresentationsBelow(node, found);
    return found.size() == 1 ? found.front() : nullptr;
}

LumfRepresentationNode* findFirstRepresentationBelow(const LumfBaseNode& node)
{
    const std::vector<std::string> names = node.getChildNames();
    for (const std::string& name : names) {
        if (auto* representation = dynamic_cast<LumfRepresentationNode*>(node.getChild(name)))
            return representation;
    }
    for (const std::string& name : names) {
        const LumfBaseNode* child = node.getChild(name);
        if (!child)
            continue;
        if (auto* representation = findFirstRepresentationBelow(*child))
            return representation;
    }
    return nullptr;
}

LumfRepresentationNode* findMainLayer(const LumfBaseNode& node)
{
    LumfRepresentationNode* layer = findOnlyRepresentation(node);
    while (layer
        && (dynamic_cast<const LumfTransparencyFilterNode*>(layer)
            || dynamic_cast<const LumfDisplacementFilterNode*>(layer)))
        layer = findFirstRepresentationBelow(*layer);
    return layer;
}

std::vector<LumfResourceOperatorNode*> collectResourceOperators(const LumfBaseNode& node)
{
    std::vector<LumfResourceOperatorNode*> operators;
    collectDescendantNodes(node, operators, false);
    return operators;
}

std::vector<LumfResourceOperatorNode*> collectEnclosingResourceOperators(
    const LumfBaseNode& inner, const LumfBaseNode& root)
{
    // The operands groups between a wrapper and what it wraps are no
    // representations: climb through them up to the root.
    std::vector<LumfResourceOperatorNode*> operators;
    if (&inner == &root)
        return operators;
    for (LumfBaseNode* node = inner.getParent(); node; node = node->getParent()) {
        if (node->isRepresentation()) {
            if (auto* resources = getResourceCollection(*node, false))
                collectDescendantNodes(*resources, operators, false);
        }
        if (node == &root)
            break;
    }
    return operators;
}

} // namespace lumf::resource::detail

namespace lumf::resource {

bool isLayeredRepresentation(
    const LumfBaseNode& node, const RepresentationClass& representationClass)
{
    if (representationClass.isKnownValue()
        && representationClass.value() == RepresentationClass::Volumetric)
        return false;
    if (const auto* layering = detail::findLayeringOperator(node)) {
        if (const auto* operands = getOperandsNode(*layering);
            operands && operands->getNumChildren() > 1)
            return true;
    }
    auto* coat = detail::findSelfOrOnlyDescendant<LumfClearCoatFilterNode>(node);
    return coat && detail::hasRefractingIor(*coat);
}

} // namespace lumf::resource
