#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <cstdint>
#include <string>

// The rendered preview images of a representation: mip maps in its
// collection "com.orvane.PreviewImages" (the primary place) or, when it has
// none, images in the enumeration "com.orvane.PreviewImages" of its
// representation info (the fallback place, which `noFallback` forbids).
// Nothing here creates anything; returned nodes are borrowed from the
// file's tree; one thread at a time per file. Nothing throws but what HDF5
// failures throw.

namespace lumf {

using PreviewImageCollection = LumfCollectionNode<LumfMipMapNode, LumfBaseNode>;

/// The collection of the primary place, or null.
PreviewImageCollection* getPreviewImagesNode(const LumfBaseNode& representation);

std::uint32_t getNumPreviewImages(const LumfBaseNode& representation, bool noFallback);

/// The name of the primary place's mip map at `index` (in creation order
/// when asked); from the fallback place "default" for index 0 and
/// "(unknown)" for any other index holding an image; else empty.
std::string getPreviewImageName(
    const LumfBaseNode& representation, std::uint32_t index, bool inCreationOrder, bool noFallback);

/// The primary place's mip map at `index`, replaced by the newest node
/// superseding it that this program may read when that one is a mip map;
/// else the fallback place's image of that index; else null.
LumfBaseNode* getPreviewImage(
    const LumfBaseNode& representation, std::uint32_t index, bool inCreationOrder, bool noFallback);

/// The child named by the decimal `index` when it is an image node.
LumfImageNode* getImageByIndex(const LumfBaseNode& enumeration, std::uint32_t index);

} // namespace lumf
