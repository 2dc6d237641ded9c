#pragma once

#include <memory>

namespace Libraries::Basics::Images {
class Bitmap;
}
namespace MIRAVEL::mview {
class SceneObject;
}
namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace Libraries::Scenes::Thumbnails {

/// Side of the square object thumbnails, in pixels.
constexpr int objectThumbnailSize = 256;

/// The object alone, rendered at 256 x 256 in sRGB with an equal-energy
/// white by an offscreen renderer made for this call (any thread with the
/// Qt GUI application alive), as an 8-bit bitmap: each channel
/// trunc(v x 255) clamped to 0..255, no gamma, alpha from the picture's
/// fourth channel; rows in the renderer's order. Never null. Throws the
/// renderer's std::runtime_error when no context can be made.
std::shared_ptr<Basics::Images::Bitmap> renderObjectThumbnail(
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& object);

/// The conversion renderObjectThumbnail applies to the rendered picture,
/// for a float image of any size: pixel (x, y) to bitmap pixel (x, y).
std::shared_ptr<Basics::Images::Bitmap> objectThumbnailBitmap(
    const MIRAVEL::utils::Texture<float>& image);

} // namespace Libraries::Scenes::Thumbnails
