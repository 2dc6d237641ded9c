#pragma once

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfRegularNode.h>

// Resources: the data a representation reads through its resource operators.
// Every class derived from LumfResourceNode answers `isResource`. Like every
// node class they add no data: see LumfBaseNode for ownership and threads.

namespace lumf {

/// Base of the resources; no key.
class LumfResourceNode : public LumfRegularNode {
    LUMF_NO_TYPE_KEY()
    bool isResource() const override { return true; }
};

// Collections and enumerations of resources are resources themselves. Their
// template instances over LumfResourceNode have no key: only the named
// classes below, with keys of their own, are registered.

template <class E> class LumfCollectionNode<E, LumfResourceNode> : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
    bool isCollection() const override { return true; }
};

template <class E> class LumfEnumerationNode<E, LumfResourceNode> : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
    bool isEnumeration() const override { return true; }
};

/// Key "com.orvane.Data".
class LumfDataNode : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Image".
class LumfImageNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Jp2kCompressedData".
class LumfJp2kCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.PcaCompressedData".
class LumfPcaCompressedDataNode final : public LumfDataNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Uniform".
class LumfUniformNode final : public LumfResourceNode {
    LUMF_NODE_TYPE_KEY()
};

/// Base of the colour resources; no key.
class LumfColorNode : public LumfResourceNode {
    LUMF_NO_TYPE_KEY()
};

/// Key "com.orvane.TrichromaticColor".
class LumfTrichromaticColorNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.Spectrum".
class LumfSpectrumNode final : public LumfColorNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ResourceCollection".
class LumfResourceCollectionNode final
    : public LumfCollectionNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.ResourceEnumeration".
class LumfResourceEnumerationNode final
    : public LumfEnumerationNode<LumfResourceNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()
};

/// Mip levels "0", "1", ... of one image, level 0 the finest; key
/// "com.orvane.MipMap".
class LumfMipMapNode final : public LumfEnumerationNode<LumfDataNode, LumfResourceNode> {
    LUMF_NODE_TYPE_KEY()
};

} // namespace lumf
