#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <string>

// Node helpers of the representation readers and writers: the input child of
// filters and the summation that encloses a model. Node arguments and results
// are borrowed; null arguments give null. One thread at a time per file.
// Nothing throws beyond what reading or creating nodes throws.

namespace lumf {

/// The nearest proper ancestor that is a summation operator (an SVBRDF or a
/// car paint counts as one); null when there is none.
LumfSummationOperatorNode* findEnclosingSummationOperatorNode(const LumfBaseNode* node);

/// The child "com.orvane.Input" as a representation; null when it is missing
/// or of another class.
LumfRepresentationNode* getInputNode(const LumfBaseNode* node);

/// Without `create`, as `getInputNode`. With `create`, the child
/// "com.orvane.Input" is made under `typeKey` when it is missing or has
/// another type key (replacing it); null when the creation is refused or the
/// key makes no representation.
LumfRepresentationNode* getOrCreateInputNode(
    LumfBaseNode* node, bool create, const std::string& typeKey);

} // namespace lumf
