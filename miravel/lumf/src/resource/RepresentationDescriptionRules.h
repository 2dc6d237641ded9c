#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <vector>

// The node searches representation descriptions are built from. They only
// read the tree; node arguments are borrowed, results borrowed nodes of the
// same tree and null when absent.

namespace lumf::resource::detail {

/// `node` itself when it is a layering operator, else the only one below it
/// (null when there are none or several).
LumfLayeringOperatorNode* findLayeringOperator(const LumfBaseNode& node);
/// `node` itself when it is a representation, else the only one below it.
LumfRepresentationNode* findOnlyRepresentation(const LumfBaseNode& node);
/// The children in name order: the first representation, else the first one
/// found inside the others the same way.
LumfRepresentationNode* findFirstRepresentationBelow(const LumfBaseNode& node);
/// The only representation at or below `node`, past its transparency and
/// displacement filters.
LumfRepresentationNode* findMainLayer(const LumfBaseNode& node);
/// Every resource operator below `node`, also those inside other operators
/// and nested representations, depth first in name order.
std::vector<LumfResourceOperatorNode*> collectResourceOperators(const LumfBaseNode& node);
/// The resource operators of the representations from `inner`'s parent up
/// to `root`, both included; none when `inner` is `root`.
std::vector<LumfResourceOperatorNode*> collectEnclosingResourceOperators(
    const LumfBaseNode& inner, const LumfBaseNode& root);

} // namespace lumf::resource::detail
