#pragma once

#include <lumf/node/LumfRegularNode.h>

// Resource operators: how a representation reaches its resources. They are
// neither representations nor resources. Like every node class they add no
// data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the resource operators; element key "com.orvane.ResourceOperator"
/// only.
class LumfResourceOperatorNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()
};

/// Key "com.orvane.ArithmeticResourceOperator".
class LumfArithmeticResourceOperatorNode final : public LumfResourceOperatorNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Base of the operators that look resources up by location; no key.
class LumfAbstractLookupOperatorNode : public LumfResourceOperatorNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.ResourceLookupOperator".
class LumfResourceLookupOperatorNode final : public LumfAbstractLookupOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ChunkLookupOperator".
class LumfChunkLookupOperatorNode final : public LumfAbstractLookupOperatorNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
