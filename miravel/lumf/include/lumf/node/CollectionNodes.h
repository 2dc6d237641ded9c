#pragma once

#include <lumf/node/LumfRegularNode.h>
#include <lumf/node/NodeClassesFwd.h>
#include <lumf/node/NodeTypeKey.h>

namespace lumf {

/// A collection of nodes of class E, with direct base B. Its key is
/// "com.orvane.Collection<" + E's key + ">" (with "," and B's key before the
/// ">" when B is not LumfBaseNode). The registered instances are built in one
/// source; members are defined there only.
template <class E, class B> class LumfCollectionNode : public B {
    LUMF_NODE_TYPE_KEY()
    bool isCollection() const override { return true; }
};

/// An enumeration of nodes of class E, children named "0", "1", ... without
/// gaps; key built as for LumfCollectionNode with "Enumeration<".
template <class E, class B> class LumfEnumerationNode : public B {
    LUMF_NODE_TYPE_KEY()
    /// The same key, under the name some callers know it by.
    static const std::string& typeName() { return staticTypeKey(); }
    bool isEnumeration() const override { return true; }
};

// The collections and enumerations below have a key of their own, equal to
// that of their base instance, and are registered instead of it.

class LumfMiravelToolCollectionNode final
    : public LumfCollectionNode<LumfMiravelToolNode, LumfBaseNode> {
public:
    /// The child "miravel.edit" when it is an edit node; made on request
    /// (replacing a child of another class), never on a read-only file.
    LumfMiravelEditNode* getEditNode(bool create);
};

class LumfPresetCollectionNode final : public LumfCollectionNode<LumfPresetNode, LumfBaseNode> { };

class LumfCameraEnumerationNode final : public LumfEnumerationNode<LumfCameraNode, LumfBaseNode> {
};

class LumfLEDEnumerationNode final : public LumfEnumerationNode<LumfLEDNode, LumfBaseNode> { };

class LumfLinearLightEnumerationNode final
    : public LumfEnumerationNode<LumfLinearLightNode, LumfBaseNode> { };

class LumfPerspectiveProjectionEnumerationNode final
    : public LumfEnumerationNode<LumfPerspectiveProjectionNode, LumfBaseNode> { };

class LumfProjectorEnumerationNode final
    : public LumfEnumerationNode<LumfProjectorNode, LumfBaseNode> { };

} // namespace lumf
