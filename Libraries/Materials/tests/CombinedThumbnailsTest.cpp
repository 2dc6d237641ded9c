/*
 * Checks the pixels of combined thumbnails made from small one-colour previews. The tests build
 * their inputs in memory, combine them and probe texels beside the stripe borders; they also cover
 * the inputs that give back the first preview or null. Colours are compared as whole hundredths,
 * so small float errors from the colour conversion do not matter.
 */
#include <Libraries/Materials/Thumbnails/CombinedThumbnails.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Libraries::Materials::Thumbnails;
using lumf::resource::PreviewImage;
using Texture = PreviewImage::Texture;

namespace {

// Every preview gets the same physical size, depth and channel count, so only the pixel width and
// height can make two of them unlike.
std::shared_ptr<PreviewImage> filled(
    std::uint64_t width, std::uint64_t height, std::array<float, 3> rgb)
{
    Texture pixels(width, height, 1, 3);
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            for (std::uint64_t c = 0; c < 3; ++c)
                pixels(x, y, 0, c) = rgb[c];
        }
    }
    return lumf::resource::makePreviewImage(std::move(pixels), { 5, 5 },
        lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E());
}

/// The colour of column x, row y, as (r, g, b) rounded to hundredths.
std::array<int, 3> colourAt(const Texture& image, std::uint64_t x, std::uint64_t y)
{
    std::array<int, 3> rgb {};
    // Adding 0.5 before the cut rounds non-negative values: 0.996 becomes 100.
    for (std::uint64_t c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(image(x, y, 0, c) * 100.0f + 0.5f);
    return rgb;
}

const std::array<int, 3> red { 100, 0, 0 };
const std::array<int, 3> green { 0, 100, 0 };
const std::array<int, 3> blue { 0, 0, 100 };

} // namespace

TEST(CombinedThumbnails, SwatchesBecomeStripesOfA256SquareTheFirstTakingTheRest)
{
    const ThumbnailPtr combined = combinePreviewImages(
        { filled(1, 1, { 1, 0, 0 }), filled(1, 1, { 0, 1, 0 }), filled(1, 1, { 0, 0, 1 }) });
    ASSERT_NE(combined, nullptr);
    const Texture& image = combined->getImage()->getImage();
    ASSERT_EQ(image.getWidth(), 256u);
    ASSERT_EQ(image.getHeight(), 256u);
    // Probes sit on both sides of each border: 256 / 3 gives stripes of 85, so the first colour
    // keeps columns 0 to 85, the second 86 to 170 and the third 171 to 255.
    const struct {
        std::uint64_t column;
        std::array<int, 3> colour;
    } probes[]
        = { { 0, red }, { 85, red }, { 86, green }, { 170, green }, { 171, blue }, { 255, blue } };
    for (const auto& probe : probes) {
        EXPECT_EQ(colourAt(image, probe.column, 0), probe.colour) << probe.column;
        // The last row shows that the single texel was spread over the full height.
        EXPECT_EQ(colourAt(image, probe.column, 255), probe.colour) << probe.column;
    }
    EXPECT_EQ(combined->getImage()->getSizeMM(), (PreviewImage::SizeMM { 5, 5 }));
}

TEST(CombinedThumbnails, PicturesShareColumnsAndUnlikeOnesGiveTheFirst)
{
    const ThumbnailPtr combined
        = combinePreviewImages({ filled(5, 2, { 1, 0, 0 }), filled(5, 2, { 0, 0, 1 }) });
    const Texture& image = combined->getImage()->getImage();
    ASSERT_EQ(image.getWidth(), 5u);
    EXPECT_EQ(colourAt(image, 2, 1), red); // the first stripe is 5 - 2 wide
    EXPECT_EQ(colourAt(image, 3, 1), blue);

    // Kept in a variable because the checks compare pointers: the thumbnail must hold this very
    // preview, not an equal copy.
    const auto first = filled(4, 4, { 1, 0, 0 });
    EXPECT_EQ(combinePreviewImages({ first, filled(2, 2, { 0, 1, 0 }) })->getImage(), first);
    EXPECT_EQ(combinePreviewImages({ first })->getImage(), first);
    EXPECT_EQ(combinePreviewImages({}), nullptr);
}
