#pragma once

#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <memory>

namespace MIRAVEL::mview {
class Material;
}

namespace Libraries::Materials::Thumbnails {

/// A "Default" thumbnail of the renderer material's own preview, 256 x 256
/// pixels showing 50 x 50 mm. Null when the material is null or makes no
/// preview.
ThumbnailPtr createThumbnail(const std::shared_ptr<MIRAVEL::mview::Material>& material);

} // namespace Libraries::Materials::Thumbnails
