/*
 * Finds the child enumeration that holds a node's preview images under one fixed name, and passes
 * `create` on for when it is absent.
 */
#include <lumf/node/PreviewImageEnumeration.h>

#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>

namespace lumf {

LumfEnumerationNode<LumfImageNode, LumfBaseNode>* getPreviewImageEnumeration(
    LumfBaseNode& node, bool create)
{
    using PreviewImages = LumfEnumerationNode<LumfImageNode, LumfBaseNode>;
    return getOrCreateTypedChild<PreviewImages>(
        node, "com.orvane.PreviewImages", PreviewImages::staticTypeKey(), create);
}

} // namespace lumf
