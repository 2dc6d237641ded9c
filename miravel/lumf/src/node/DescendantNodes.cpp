#include <lumf/node/DescendantNodes.h>

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <string>

namespace lumf {

namespace {

template <class Node>
void collectMatching(const LumfBaseNode& node, std::vector<Node*>& out, bool stopAtMatch)
{
    for (const std::string& name : node.getChildNames()) {
        LumfBaseNode* child = node.getChild(name);
        if (!child)
            continue;
        auto* match = dynamic_cast<Node*>(child);
        if (match)
            out.push_back(match);
        if (!match || !stopAtMatch)
            collectMatching(*child, out, stopAtMatch);
    }
}

/// The first node of class Node in the same walk; null when there is none.
template <class Node> Node* findFirstMatching(const LumfBaseNode& node)
{
    for (const std::string& name : node.getChildNames()) {
        LumfBaseNode* child = node.getChild(name);
        if (!child)
            continue;
        if (auto* match = dynamic_cast<Node*>(child))
            return match;
        if (Node* below = findFirstMatching<Node>(*child))
            return below;
    }
    return nullptr;
}

} // namespace

LumfDiffuseModelNode* findDiffuseModelNode(const LumfBaseNode& node)
{
    return findFirstMatching<LumfDiffuseModelNode>(node);
}

LumfSpecularModelNode* findSpecularModelNode(const LumfBaseNode& node)
{
    return findFirstMatching<LumfSpecularModelNode>(node);
}

void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfClearCoatFilterNode*>& out, bool stopAtMatch)
{
    collectMatching(node, out, stopAtMatch);
}

void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfLayeringOperatorNode*>& out, bool stopAtMatch)
{
    collectMatching(node, out, stopAtMatch);
}

void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfResourceLookupOperatorNode*>& out, bool stopAtMatch)
{
    collectMatching(node, out, stopAtMatch);
}

void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfResourceOperatorNode*>& out, bool stopAtMatch)
{
    collectMatching(node, out, stopAtMatch);
}

} // namespace lumf
