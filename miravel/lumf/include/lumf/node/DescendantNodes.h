#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <vector>

// Searches below a node for nodes of one class. The walk is depth first and
// takes the children of each node in the order of their names, not in their
// creation order, so its result does not depend on how a file was written.
// Every child of the asked class is appended to `out` (which is not
// cleared); with `stopAtMatch` the walk does not enter a match. Node
// arguments are borrowed; the results are borrowed nodes of the same tree.

namespace lumf {

/// The first diffuse model node in the walk; null when there is none.
LumfDiffuseModelNode* findDiffuseModelNode(const LumfBaseNode& node);
/// The first specular model node in the walk; null when there is none.
LumfSpecularModelNode* findSpecularModelNode(const LumfBaseNode& node);

void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfClearCoatFilterNode*>& out, bool stopAtMatch);
void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfLayeringOperatorNode*>& out, bool stopAtMatch);
void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfResourceLookupOperatorNode*>& out, bool stopAtMatch);
void collectDescendantNodes(
    const LumfBaseNode& node, std::vector<LumfResourceOperatorNode*>& out, bool stopAtMatch);

} // namespace lumf
