/*
 * Checks how a resource is turned into one image: how channels, size, row order and colour space
 * are adapted, and which requests are refused with a null pointer. Many tests fill their levels
 * with `pattern`, whose values encode the texel's own position, so a wrong row, column or channel
 * shows up as a wrong number. `toTexture` answers with either the caller's texture or a level
 * stored in the resource, so the tests compare addresses as well as contents. The free functions
 * for resampling, converting and copying channels are also tested directly.
 */
#include "ResourceTestSupport.h"

#include <lumf/resource/Resource.h>
#include <lumf/resource/ResourceImages.h>

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

using namespace lumf;
using namespace lumf::resource;
using namespace lumf::test;

namespace {

const std::optional<ov::ImageDimensions> noDims;
const std::optional<PhysicalSize> noSize;

} // namespace

TEST(ResourceTextures, SingleChannelSpreadsToRequestedChannels)
{
    // One stored channel is replicated into the three requested ones.
    const Resource grey = makeTextureResource({ makeLevels({ makeTexture(4, 2, 1, pattern) }) });
    FloatTexture out;
    const FloatTexture* result = grey.toTexture(
        &out, topLeft, 0, false, ov::ImageDimensions { 4, 2, 1, 3 }, noSize, nullptr, true);
    ASSERT_EQ(result, &out);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 4, 2, 1, 3 }));
    // Each channel must equal stored channel 0, here 3 + 1000 = 1003. Had `pattern` been evaluated
    // per channel, channel 2 would hold 1003.5.
    for (std::uint64_t c = 0; c < 3; ++c)
        EXPECT_EQ(out(3, 1, 0, c), pattern(3, 1, 0, 0));

    // Spreading works from one channel; two stored channels cannot answer a request for three.
    const Resource two = makeTextureResource({ makeLevels({ makeTexture(4, 2, 2, pattern) }) });
    EXPECT_EQ(two.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 4, 2, 1, 3 }, noSize,
                  nullptr, true),
        nullptr);
    // Zero channels is a refused request, not a way to say "keep the stored count".
    EXPECT_EQ(two.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 4, 2, 1, 0 }, noSize,
                  nullptr, true),
        nullptr);
    // The chain has a single level, so level 1 is out of range and gives null instead of falling
    // back to level 0.
    EXPECT_EQ(two.toTexture(&out, topLeft, 1, false, noDims, noSize, nullptr, true), nullptr);
    // Without components there is nothing to hand out, even when a copy is forced.
    EXPECT_EQ(Resource().toTexture(&out, topLeft, 0, true, noDims, noSize, nullptr, true), nullptr);
}

TEST(ResourceTextures, UniformExpandsOrStaysOneTexel)
{
    const Resource uniform({ 0.1f, 0.2f, 0.3f }, colorType);
    FloatTexture out;
    // With the last argument true, the single colour is written to all 64 x 64 texels.
    ASSERT_EQ(uniform.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 64, 64, 1, 3 },
                  noSize, nullptr, true),
        &out);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 64, 64, 1, 3 }));
    EXPECT_EQ(out(63, 17, 0, 2), 0.3f);

    // With the last argument false the result stays one texel, although 64 x 64 is requested. The
    // test leaves open whether that texel lives in `small`.
    FloatTexture small;
    const FloatTexture* kept = uniform.toTexture(
        &small, topLeft, 0, false, ov::ImageDimensions { 64, 64, 1, 3 }, noSize, nullptr, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
}

TEST(ResourceTextures, StoredLevelIsHandedOutUnlessCopyIsForced)
{
    const Resource texture = makeTextureResource({ makeLevels({ makeTexture(8, 4, 3, pattern) }) });
    FloatTexture out;
    const FloatTexture* stored
        = texture.toTexture(&out, topLeft, 0, false, noDims, noSize, nullptr, true);
    // Nothing has to be adapted, so the result points into the resource and `out` stays untouched.
    // Such a pointer is valid only as long as the resource keeps that level.
    EXPECT_EQ(stored, &texture.components.front()->front());
    EXPECT_TRUE(out.isEmpty());
    // The fourth argument forces a copy, which the caller then owns in `out`.
    const FloatTexture* copied
        = texture.toTexture(&out, topLeft, 0, true, noDims, noSize, nullptr, true);
    ASSERT_EQ(copied, &out);
    EXPECT_EQ(out(7, 3, 0, 2), pattern(7, 3, 0, 2));
}

TEST(ResourceTextures, ResampleLevelRepeatsOrCropsAtTheSameDensity)
{
    const FloatTexture level = makeTexture(256, 256, 1, pattern);
    FloatTexture wide;
    // 256 texels over a width of 100 give 512 texels over 200 at the same density, so the level
    // appears twice side by side.
    resampleLevel(level, { 100, 100 }, { 200, 100 }, wide, std::nullopt);
    ASSERT_EQ(wide.getDimensions(), (ov::ImageDimensions { 512, 256, 1, 1 }));
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 255, 17 }, { 100, 255 } }) {
        EXPECT_EQ(wide(x, y, 0, 0), pattern(x, y, 0, 0));
        // Columns repeat with a period of 256: x = 255 is found again at 511, the last column.
        EXPECT_EQ(wide(x + 256, y, 0, 0), pattern(x, y, 0, 0));
    }

    FloatTexture leftHalf;
    // Half the width keeps 256 * 50 / 100 = 128 columns, cut from the left edge without filtering.
    resampleLevel(level, { 100, 100 }, { 50, 100 }, leftHalf, std::nullopt);
    ASSERT_EQ(leftHalf.getDimensions(), (ov::ImageDimensions { 128, 256, 1, 1 }));
    EXPECT_EQ(leftHalf(127, 255, 0, 0), pattern(127, 255, 0, 0));
    EXPECT_EQ(leftHalf(0, 3, 0, 0), pattern(0, 3, 0, 0));

    // Every layer is repeated alike.
    const FloatTexture layered = makeTexture(
        2, 1, 1, [](auto x, auto, auto z, auto) { return float(x + 10 * z); }, 2);
    FloatTexture repeated;
    resampleLevel(layered, { 1, 1 }, { 2, 1 }, repeated, std::nullopt);
    ASSERT_EQ(repeated.getDimensions(), (ov::ImageDimensions { 4, 1, 2, 1 }));
    // Column 3 wraps to source column 3 - 2 = 1, and layer 1 adds 10, giving 11.
    EXPECT_EQ(repeated(3, 0, 1, 0), 11.0f);
    EXPECT_EQ(repeated(2, 0, 1, 0), 10.0f);
}

TEST(ResourceTextures, ResampleLevelToPixelSize)
{
    // Both physical sizes are zero here, so they offer no density to scale by; the explicit pixel
    // size alone decides the result.
    const FloatTexture texel = makeFilled(1, 1, 2, 0.5f);
    FloatTexture filled;
    resampleLevel(texel, { 0, 0 }, { 0, 0 }, filled, TexelSize { 3, 5 });
    ASSERT_EQ(filled.getDimensions(), (ov::ImageDimensions { 3, 5, 1, 2 }));
    EXPECT_EQ(filled(2, 4, 0, 1), 0.5f);

    const FloatTexture level = makeFilled(8, 8, 1, 2.0f);
    // Shrinking, enlarging, and enlarging one axis while shrinking the other. The level is
    // constant, so the expected value does not depend on the filter used.
    for (const TexelSize size : { TexelSize { 4, 4 }, { 16, 16 }, { 16, 4 } }) {
        FloatTexture out;
        resampleLevel(level, { 10, 10 }, { 10, 10 }, out, size);
        ASSERT_EQ(out.getWidth(), size.width);
        ASSERT_EQ(out.getHeight(), size.height);
        EXPECT_FLOAT_EQ(out(size.width - 1, size.height - 1, 0, 0), 2.0f);
    }
    FloatTexture same;
    // Equal physical sizes and no pixel size leave the dimensions as they are.
    resampleLevel(level, { 10, 10 }, { 10, 10 }, same, std::nullopt);
    EXPECT_EQ(same.getDimensions(), level.getDimensions());
}

TEST(ResourceTextures, PhysicalSizeKeepsThePixelSize)
{
    // 256 texels cover 100 mm. Asking for another physical size without dimensions keeps 256 x 256
    // pixels and changes the area they show.
    const Resource texture = makeTextureResource(
        { makeLevels({ makeTexture(256, 256, 1, pattern) }) }, colorType, 100.0, 100.0);
    FloatTexture out;
    ASSERT_EQ(texture.toTexture(
                  &out, topLeft, 0, false, noDims, PhysicalSize { 200, 100 }, nullptr, true),
        &out);
    ASSERT_EQ(out.getDimensions(), (ov::ImageDimensions { 256, 256, 1, 1 }));
    // Box-filtered pairs of columns: the left half of the texture in the left half.
    EXPECT_FLOAT_EQ(out(0, 0, 0, 0), 0.5f);
    // Column 128 covers columns 256 and 257 of the repeated texture, which are source columns 0
    // and 1 again: (0 + 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ(out(128, 0, 0, 0), 0.5f);

    FloatTexture cropped;
    ASSERT_EQ(texture.toTexture(
                  &cropped, topLeft, 0, false, noDims, PhysicalSize { 50, 100 }, nullptr, true),
        &cropped);
    EXPECT_EQ(cropped.getDimensions(), (ov::ImageDimensions { 256, 256, 1, 1 }));
    // A 50 mm crop shows source columns 0 to 127, so the last pixel must stay below 128. Squeezing
    // in the whole width would end near 255.
    EXPECT_LT(cropped(255, 0, 0, 0), 128.0f);
}

TEST(ResourceTextures, MirrorsBetweenOrigins)
{
    Resource texture = makeTextureResource({ makeLevels({ makeTexture(3, 4, 1, pattern) }) });
    // This relabels the row order; the stored rows themselves do not move.
    texture.textureOrigin = bottomLeft;
    FloatTexture out;
    ASSERT_EQ(texture.toTexture(&out, topLeft, 0, false, noDims, noSize, nullptr, true), &out);
    // With four rows, output row 0 is stored row 3: 2 + 3000 = 3002.
    EXPECT_EQ(out(2, 0, 0, 0), pattern(2, 3, 0, 0));
    EXPECT_EQ(out(1, 3, 0, 0), pattern(1, 0, 0, 0));

    // A single row is its own mirror image, so the stored level is returned without a copy despite
    // the differing origins.
    Resource row = makeTextureResource({ makeLevels({ makeTexture(3, 1, 1, pattern) }) });
    row.textureOrigin = bottomLeft;
    EXPECT_EQ(row.toTexture(&out, topLeft, 0, false, noDims, noSize, nullptr, true),
        &row.components.front()->front());
}

TEST(ResourceTextures, ColourConversion)
{
    Resource colour
        = makeTextureResource({ makeLevels({ makeFilled(4, 4, 3, 0.5f) }) }, colorType, 10.0, 10.0);
    colour.setColorSpec(ColorSpec::sRGB_E());
    FloatTexture out;
    ASSERT_EQ(colour.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 4, 4, 1, 3 }, noSize,
                  ColorSpec::XYZ_E(), true),
        &out);
    // The expected colour comes from the resource's own transform, converted in place. The test
    // thus checks that `toTexture` applies it, not the numbers it produces.
    float expected[3] = { 0.5f, 0.5f, 0.5f };
    colour.getColorTransform(ColorSpec::XYZ_E())
        ->apply({ expected, 3, expected + 3 }, { expected, 3 });
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(out(3, 3, 0, c), expected[c]);
    // Three stored channels do not satisfy a request for four, and the conversion does not change
    // that.
    EXPECT_EQ(colour.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 4, 4, 1, 4 }, noSize,
                  ColorSpec::XYZ_E(), true),
        nullptr);

    // Converted after resizing, in place.
    FloatTexture larger;
    ASSERT_EQ(colour.toTexture(&larger, topLeft, 0, false, ov::ImageDimensions { 8, 8, 1, 3 },
                  noSize, ColorSpec::XYZ_E(), true),
        &larger);
    // Enlarging a constant image keeps its colour, so the value computed for the 4 x 4 request
    // still holds.
    EXPECT_FLOAT_EQ(larger(7, 7, 0, 1), expected[1]);

    // Spectral data to three channels.
    Resource spectral = makeTextureResource(
        { makeLevels({ makeFilled(2, 2, 36, 1.0f) }) }, colorType, 10.0, 10.0);
    // 36 samples from 380 to 730 inclusive are spaced 350 / 35 = 10 apart, one per channel.
    spectral.setColorSpec(
        ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(36, 380.0f, 730.0f), "flat"));
    FloatTexture rgb;
    ASSERT_EQ(
        spectral.toTexture(&rgb, topLeft, 0, false, noDims, noSize, ColorSpec::sRGB_E(), true),
        &rgb);
    // No dimensions are requested, so the channel count follows the target colour space, not the
    // 36 stored channels.
    EXPECT_EQ(rgb.getChannels(), 3u);
    EXPECT_NEAR(rgb(1, 1, 0, 0), 1.0f, 1e-3f);
}

TEST(ResourceTextures, ComponentsMergeIntoOneImage)
{
    // Components of different size and channel count: each is brought to 16 x 16, and their 3 + 1
    // channels follow one another in component order.
    Resource twoParts = makeTextureResource(
        { makeLevels({ makeFilled(8, 8, 3, 0.25f) }), makeLevels({ makeFilled(4, 4, 1, 0.75f) }) },
        colorType, 10.0, 10.0);
    FloatTexture out;
    ASSERT_EQ(twoParts.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 16, 16, 1, 4 },
                  noSize, nullptr, true),
        &out);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 16, 16, 1, 4 }));
    EXPECT_FLOAT_EQ(out(15, 15, 0, 2), 0.25f);
    EXPECT_FLOAT_EQ(out(15, 15, 0, 3), 0.75f);
    // Three of the four merged channels are not a valid request; the image is not cut short.
    EXPECT_EQ(twoParts.toTexture(&out, topLeft, 0, false, ov::ImageDimensions { 16, 16, 1, 3 },
                  noSize, nullptr, true),
        nullptr);

    // Unlike `toTexture`, this changes the resource itself, replacing both components by one of 8
    // x 8 with four channels.
    ASSERT_TRUE(twoParts.mergeComponents());
    ASSERT_EQ(twoParts.components.size(), 1u);
    EXPECT_EQ(twoParts.getDimensions(0), (ov::ImageDimensions { 8, 8, 1, 4 }));
    const FloatTexture& merged = twoParts.components.front()->front();
    EXPECT_FLOAT_EQ(merged(5, 2, 0, 0), 0.25f);
    EXPECT_FLOAT_EQ(merged(5, 2, 0, 3), 0.75f);
    // Merging a single component succeeds again, while a resource without components reports
    // failure.
    EXPECT_TRUE(twoParts.mergeComponents());
    EXPECT_FALSE(Resource().mergeComponents());
}

TEST(ResourceTextures, SampleIntoCoversTheRequestedArea)
{
    const Resource texture = makeTextureResource(
        { makeLevels({ makeTexture(4, 1, 1, pattern) }) }, colorType, 40.0, 10.0);
    FloatTexture out;
    // Two output texels across the right half: texel centres at 25 and 35 mm.
    ASSERT_EQ(texture.sampleInto(&out, topLeft, { 2, 1 }, { 20.0, 10.0 }, { 20.0, 0.0 }), &out);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 2, 1, 1, 1 }));
    // Four texels over 40 mm are 10 mm wide each. The centre at 25 mm is the centre of texel 2 and
    // the one at 35 mm that of texel 3, so no neighbour is mixed in.
    EXPECT_FLOAT_EQ(out(0, 0, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(out(1, 0, 0, 0), 3.0f);
    EXPECT_EQ(Resource().sampleInto(&out, topLeft, { 2, 1 }, { 1, 1 }, { 0, 0 }), nullptr);
}

TEST(ResourceTextures, TransformLevelsAndChannelCopies)
{
    const LevelListPtr levels
        = makeLevels({ makeFilled(4, 4, 3, 1.0f), makeFilled(2, 2, 3, 1.0f) });
    const ov::ColorTransformPtr toXyz
        = ColorSpec::sRGB_E()->makeTransformTo(*ColorSpec::XYZ_E(), 1, true);
    // Each level is converted separately and keeps its size. White in sRGB has a luminance of 1,
    // hence the check on channel 1 below.
    const LevelListPtr converted = transformLevels(levels, toXyz);
    ASSERT_EQ(converted->size(), 2u);
    EXPECT_EQ((*converted)[1].getDimensions(), (ov::ImageDimensions { 2, 2, 1, 3 }));
    EXPECT_NEAR((*converted)[1](1, 1, 0, 1), 1.0f, 1e-5f);
    // A null transform or null levels give a null result, not the input back.
    EXPECT_EQ(transformLevels(levels, nullptr), nullptr);
    EXPECT_EQ(transformLevels(nullptr, toXyz), nullptr);

    FloatTexture dst = makeFilled(2, 2, 2, 0.0f);
    // The 5 goes beyond the channels of both textures, yet the call must stay within `dst`.
    // Channel 1 receives source channel 1, 1 + 1000 + 0.25 = 1001.25, and channel 0 keeps its
    // zero.
    copyChannel(dst, 5, 1, makeTexture(2, 2, 3, pattern));
    EXPECT_EQ(dst(1, 1, 0, 1), pattern(1, 1, 0, 1));
    EXPECT_EQ(dst(1, 1, 0, 0), 0.0f);
}
