/*
 * Feeds tiny float pictures through the object and environment thumbnail conversions and compares
 * the resulting 8-bit pixels. `pictureWith` supplies the input for both: one pixel with the tested
 * value, one left at zero.
 */
#include <Libraries/Scenes/Thumbnails/EnvironmentThumbnail.h>
#include <Libraries/Scenes/Thumbnails/ObjectThumbnail.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Libraries::Scenes::Thumbnails;
using MIRAVEL::utils::Texture;

struct ConversionCase {
    const char* what;
    float value;
    int expected;
};

/// A 2 x 1 picture: the case's value in pixel (0, 0), zero in (1, 0), so a
/// swapped or flipped copy shows.
Texture<float> pictureWith(float value, std::uint64_t channels)
{
    Texture<float> image(2, 1, 1, channels);
    // Writes the first pixel only; the zero in the second is the texture's initial content.
    for (std::uint64_t c = 0; c < channels; ++c)
        image.texel(0, 0, 0)[c] = value;
    return image;
}

TEST(ThumbnailConversion, ObjectValuesAreTruncatedWithoutGamma)
{
    // 0.5 x 255 = 127.5 gives 127 where rounding would give 128 and a 1/2.2 gamma 186. The last
    // case scales to 0.999, which rounding would lift to 1.
    const ConversionCase cases[] = {
        { "above one", 1.5f, 255 },
        { "negative", -0.2f, 0 },
        { "half", 0.5f, 127 },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "just below one step", 0.999f / 255.0f, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bitmap = objectThumbnailBitmap(pictureWith(c.value, 4));
        // A wrong size ends the whole test here, before any pixel is read.
        ASSERT_EQ(bitmap->getWidth(), 2u);
        ASSERT_EQ(bitmap->getHeight(), 1u);
        const auto pixel = bitmap->getPixel(0, 0);
        EXPECT_EQ(pixel.r, c.expected);
        EXPECT_EQ(pixel.g, c.expected);
        EXPECT_EQ(pixel.b, c.expected);
        // With four channels alpha is converted like a colour.
        EXPECT_EQ(pixel.a, c.expected);
        EXPECT_EQ(bitmap->getPixel(1, 0).r, 0);
    }
}

TEST(ThumbnailConversion, ObjectPictureWithoutAlphaIsOpaque)
{
    // Three channels carry no alpha, so even the zero pixel must come out opaque.
    const auto bitmap = objectThumbnailBitmap(pictureWith(0.5f, 3));
    EXPECT_EQ(bitmap->getPixel(0, 0).a, 255);
    EXPECT_EQ(bitmap->getPixel(1, 0).a, 255);
}

TEST(ThumbnailConversion, EnvironmentValuesAreExposedByTheBrightestLightWithGamma)
{
    struct Case {
        const char* what;
        float value;
        float brightest;
        int expected;
    };
    // The value is divided by the brightest light and multiplied by 0.75 before clamping and
    // gamma: 10 / 2 x 0.75 = 3.75 is clamped to 1 and gives 255.
    const Case cases[] = {
        // 255 x 0.75^(1/2.2) = 223.74
        { "value of the brightest light", 2.0f, 2.0f, 223 },
        { "clamped above", 10.0f, 2.0f, 255 },
        { "negative", -1.0f, 2.0f, 0 },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0 },
        // 255 x 0.375^(1/2.2) = 163.27
        { "half of it", 0.5f, 1.0f, 163 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bitmap = environmentThumbnailBitmap(pictureWith(c.value, 3), c.brightest);
        const auto pixel = bitmap->getPixel(0, 0);
        EXPECT_EQ(pixel.r, c.expected);
        EXPECT_EQ(pixel.g, c.expected);
        EXPECT_EQ(pixel.b, c.expected);
        // Alpha stays 255 even where a negative or NaN value turns the colour black.
        EXPECT_EQ(pixel.a, 255);
        EXPECT_EQ(bitmap->getPixel(1, 0).r, 0);
    }
}

} // namespace
