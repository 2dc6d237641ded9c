/*
 * Renders an environment picture into float texels and turns them into an 8-bit bitmap. The
 * renderer also reports the brightest value, from which the exposure is derived, so pictures of
 * very different brightness all stay readable as thumbnails.
 */
#include <Libraries/Scenes/Thumbnails/EnvironmentThumbnail.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/Thumbnails.h>

#include <lumf/resource/TrichromaticSpace.h>

#include <algorithm>
#include <cmath>

namespace Libraries::Scenes::Thumbnails {

namespace {

/// sRGB (D65) to XYZ for the renderer's row vectors.
MIRAVEL::mview::Matrix3f sRGBD65ForRowVectors()
{
    const auto& space = lumf::resource::TrichromaticSpace::sRGB_D65();
    MIRAVEL::mview::Matrix3f matrix {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[3 * row + column] = space.rgbToXyz(column, row);
    return matrix;
}

std::int32_t toDisplayByte(float value, double exposure)
{
    const double scaled = std::min(std::max(static_cast<double>(value) * exposure, 0.0), 1.0);
    // NaN passes through both max and min, and converting it to an integer would be undefined. It
    // can arise from a brightest value of 0, where the exposure is infinite and a zero texel
    // yields NaN; such texels turn black.
    if (std::isnan(scaled))
        return 0;
    return static_cast<std::int32_t>(std::trunc(255.0 * std::pow(scaled, 0.45454545454545453)));
}

} // namespace

std::shared_ptr<Basics::Images::Bitmap> environmentThumbnailBitmap(
    const MIRAVEL::utils::Texture<float>& image, float brightest)
{
    // The brightest value is brought to 0.75, not 1. With brightest at 4 the exposure is 0.1875,
    // so a texel of 4 becomes 0.75 and, after the gamma curve of about 1 / 2.2, the byte 223.
    const double exposure = static_cast<double>(1.0f / brightest) * 0.75;
    const auto width = static_cast<unsigned>(image.getWidth());
    const auto height = static_cast<unsigned>(image.getHeight());
    auto bitmap = std::make_shared<Basics::Images::Bitmap>();
    bitmap->allocate(static_cast<int>(width), static_cast<int>(height));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // The image must have at least three channels; a fourth is not read, and the bitmap is
            // opaque.
            const float* texel = image.texel(x, y, 0);
            bitmap->setPixel(x, y,
                { toDisplayByte(texel[0], exposure), toDisplayByte(texel[1], exposure),
                    toDisplayByte(texel[2], exposure), 255 });
        }
    return bitmap;
}

std::shared_ptr<Basics::Images::Bitmap> renderEnvironmentThumbnail(
    const std::shared_ptr<const MIRAVEL::mview::EnvironmentPicture>& picture, int width, int height)
{
    float brightest = 1.0f;
    const MIRAVEL::mview::RenderedImage rendered = MIRAVEL::mview::renderEnvironmentThumbnail(
        picture, width, height, sRGBD65ForRowVectors(), &brightest);
    return environmentThumbnailBitmap(rendered.image, brightest);
}

} // namespace Libraries::Scenes::Thumbnails
