#pragma once

#include <memory>

namespace Libraries::Basics::Images {
class Bitmap;
}
namespace MIRAVEL::mview {
struct EnvironmentPicture;
}
namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace Libraries::Scenes::Thumbnails {

/// The environment seen from inside, rendered at width x height in sRGB
/// (D65) by an offscreen renderer made for this call, as an 8-bit bitmap:
/// each of red, green and blue is scaled by 0.75 over the largest component
/// of the scene's brightest light, clamped to 0..1, raised to 1/2.2 and
/// truncated to 0..255 (NaN gives 0); alpha 255. Never null. Throws the
/// renderer's std::runtime_error when no context can be made.
std::shared_ptr<Basics::Images::Bitmap> renderEnvironmentThumbnail(
    const std::shared_ptr<const MIRAVEL::mview::EnvironmentPicture>& picture, int width,
    int height);

/// The conversion renderEnvironmentThumbnail applies to the rendered
/// picture, given the largest component of the brightest light colour.
std::shared_ptr<Basics::Images::Bitmap> environmentThumbnailBitmap(
    const MIRAVEL::utils::Texture<float>& image, float brightest);

} // namespace Libraries::Scenes::Thumbnails
