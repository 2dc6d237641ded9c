#include <lumf/node/ResourceNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfDataNode, "Data")
LUMF_DEFINE_NODE_TYPE_KEY(LumfImageNode, "Image")
LUMF_DEFINE_NODE_TYPE_KEY(LumfJp2kCompressedDataNode, "Jp2kCompressedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPcaCompressedDataNode, "PcaCompressedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfUniformNode, "Uniform")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTrichromaticColorNode, "TrichromaticColor")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpectrumNode, "Spectrum")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceCollectionNode, "ResourceCollection")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceEnumerationNode, "ResourceEnumeration")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMipMapNode, "MipMap")

} // namespace lumf
