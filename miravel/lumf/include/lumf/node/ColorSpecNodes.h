#pragma once

#include <lumf/node/LumfRegularNode.h>

// Colour specifications and spectra. Like every node class they add no data:
// see LumfBaseNode for ownership and threads.

namespace lumf {

/// Key "com.orvane.ColorSpec".
class LumfColorSpecNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.SpectralSpec".
class LumfSpectralSpecNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SpectrumArray".
class LumfSpectrumArrayNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
