/*
 * Defines the type key accessors of five node classes through the TypeKeys.h macro, which puts
 * "com.orvane." before each quoted name.
 */
#include <lumf/node/SamplerNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfFactorizedSamplerNode, "FactorizedSampler")
LUMF_DEFINE_NODE_TYPE_KEY(LumfWardSamplerNode, "WardSampler")
LUMF_DEFINE_NODE_TYPE_KEY(LumfHemisphereLUTNode, "HemisphereLUT")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSparseMatrixNode, "SparseMatrix")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSparseChannelNode, "SparseChannel")

} // namespace lumf
