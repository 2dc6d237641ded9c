#pragma once

#include <lumf/node/LumfRegularNode.h>

// Samplers, lookup tables and sparse data. Like every node class they add no
// data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the samplers; no key.
class LumfAbstractSamplerNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.FactorizedSampler".
class LumfFactorizedSamplerNode final : public LumfAbstractSamplerNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.WardSampler".
class LumfWardSamplerNode final : public LumfAbstractSamplerNode {
    LUMF_NODE_TYPE_KEY()
};

/// Cached hemisphere interpolation table, key "com.orvane.HemisphereLUT".
class LumfHemisphereLUTNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SparseMatrix".
class LumfSparseMatrixNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SparseChannel".
class LumfSparseChannelNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
