#pragma once

namespace lumf {

class LumfBaseNode;
class LumfResourceLookupOperatorNode;

/// The resource lookup operator "SynthLUT" of the node's resource collection
/// (a factorised BTF's synthesis table); with `create` a missing collection
/// or operator is made (not on a read-only file). Null otherwise, and for a
/// child of that name of another class.
LumfResourceLookupOperatorNode* getSynthLUTOperator(LumfBaseNode& node, bool create);

} // namespace lumf
