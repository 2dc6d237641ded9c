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

// The mip map at a resource path, made on demand, is
// getOrCreateResource<LumfMipMapNode> (LocationResources.h).

} // namespace lumf
