/*
 * Renders a scene object into a square image and converts its float texels to an 8-bit bitmap. No
 * exposure or gamma curve is applied in the conversion, so texel values map to bytes in
 * proportion.
 */
#include <Libraries/Scenes/Thumbnails/ObjectThumbnail.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Thumbnails.h>

#include <algorithm>
#include <cmath>

namespace Libraries::Scenes::Thumbnails {

namespace {

std::int32_t toByte(float value)
{
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(value > 0.0f))
        return 0;
    // The limit is applied before the conversion, since a float too large for the integer type
    // would be undefined: 0.5 gives 127, and 2.0 gives 510 and is held at 255.
    return static_cast<std::int32_t>(std::min(std::trunc(value * 255.0f), 255.0f));
}

} // namespace

std::shared_ptr<Basics::Images::Bitmap> objectThumbnailBitmap(
    const MIRAVEL::utils::Texture<float>& image)
{
    const auto width = static_cast<unsigned>(image.getWidth());
    const auto height = static_cast<unsigned>(image.getHeight());
    auto bitmap = std::make_shared<Basics::Images::Bitmap>();
    bitmap->allocate(static_cast<int>(width), static_cast<int>(height));
    const std::uint64_t channels = image.getChannels();
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const float* texel = image.texel(x, y, 0);
            Basics::Images::Color color;
            color.r = toByte(texel[0]);
            // Missing colour channels fall back to the first, so a one-channel image comes out
            // grey. With two channels, green uses the second and blue the first. Without a fourth
            // channel the pixel is opaque.
            color.g = toByte(channels > 1 ? texel[1] : texel[0]);
            color.b = toByte(channels > 2 ? texel[2] : texel[0]);
            color.a = channels > 3 ? toByte(texel[3]) : 255;
            bitmap->setPixel(x, y, color);
        }
    return bitmap;
}

std::shared_ptr<Basics::Images::Bitmap> renderObjectThumbnail(
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& object)
{
    // The default render settings carry the sRGB equal-energy colour matrix.
    const MIRAVEL::mview::RenderedImage rendered = MIRAVEL::mview::renderObjectThumbnail(object,
        objectThumbnailSize, objectThumbnailSize, MIRAVEL::mview::RenderSettings().colorMatrix);
    return objectThumbnailBitmap(rendered.image);
}

} // namespace Libraries::Scenes::Thumbnails
