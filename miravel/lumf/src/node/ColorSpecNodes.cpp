/*
 * Defines the type keys of the color specification, spectral specification and spectrum array
 * nodes.
 */
#include <lumf/node/ColorSpecNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfColorSpecNode, "ColorSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpectralSpecNode, "SpectralSpec")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpectrumArrayNode, "SpectrumArray")

} // namespace lumf
