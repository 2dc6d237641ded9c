#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <ov/image/ImageFwd.h>

#include <string>
#include <vector>

namespace MIRAVEL::utils {
template <typename T> class Texture;
} // namespace MIRAVEL::utils

// Helpers of the resource writers (the writers themselves are members of
// LumfResourceNode). Node arguments and results are borrowed; one thread at a
// time per file.

namespace lumf {

/// Clears `out` and fills it with the mip levels of `image`: a copy of it as
/// level 0, then box reductions to max(1, w / 2) x max(1, h / 2) of the
/// level before, until a level is below 2 pixels in both directions. Nothing
/// for an image without pixels. Throws std::bad_alloc only.
void buildMipLevels(
    const ov::Image<float>& image, std::vector<MIRAVEL::utils::Texture<float>>& out);

/// The mip map at the resource path `path` below `scope` (the scope itself for
/// a path without components); with `create` the path's collections and a
/// missing or other-class last node are made, the latter as a new mip map.
/// Null when not found, not made, or on a read-only file.
LumfMipMapNode* getOrCreateMipMapByPath(LumfBaseNode* scope, const std::string& path, bool create);

} // namespace lumf
