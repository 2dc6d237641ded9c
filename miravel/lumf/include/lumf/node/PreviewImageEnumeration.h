#pragma once

#include <lumf/node/NodeClassesFwd.h>

namespace lumf {

/// The preview images of a representation information node: its child
/// "com.orvane.PreviewImages" when it is an enumeration of image nodes. With
/// `create` a missing one, or one of another class, is made (replacing it).
/// Null otherwise and when the creation is refused (read-only file). The
/// result is borrowed; one thread at a time per file.
LumfEnumerationNode<LumfImageNode, LumfBaseNode>* getPreviewImageEnumeration(
    LumfBaseNode& node, bool create);

} // namespace lumf
