/*
 * Exercises PreviewImage in memory: copying channel ranges, joining colour with alpha, fitting a
 * physical size into a pixel box, and converting pixels for a display or into another colour
 * space. Pictures are computed from coordinates or short tables, so expected values follow by hand
 * or from the source image. Both conversions take the wanted row origin and return a texture with
 * a success flag; a missing colour specification yields an empty texture and false, not an
 * exception.
 */
#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <lumf/resource/CopyImageChannels.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/PreviewImage.h>

#include "LumfLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumf::resource;
using Texture = PreviewImage::Texture;

namespace {

const lumf::ImageOrigin kTopLeft(lumf::ImageOrigin::TOP_LEFT);
const lumf::ImageOrigin kBottomLeft(lumf::ImageOrigin::BOTTOM_LEFT);

/// A width x height image whose value at (x, y, c) is `fill(x, y, c)`.
template <class Fill>
Texture makeImage(std::size_t width, std::size_t height, std::size_t channels, Fill fill)
{
    Texture image(width, height, 1, channels);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c)
                image(x, y, 0, c) = fill(x, y, c);
    return image;
}

std::vector<float> pixelsOf(const Texture& image)
{
    // Pointers do not convert to float, so the braces choose the vector's range constructor and
    // copy the values. Whole images can then be compared in one expectation.
    return { image.getData(), image.getData() + image.getElementCount() };
}

TEST(CopyImageChannels, CopiesChannelRangesPixelByPixel)
{
    const Texture source = makeImage(
        3, 2, 4, [](auto x, auto y, auto c) { return static_cast<float>(100 * y + 10 * x + c); });
    Texture destination(3, 2, 1, 3);
    // Source channels 2 and 3 land in destination channels 1 and 2. Channel 0 lies outside the
    // range and keeps the zero a new Texture starts with: at x = 2, y = 1 the destination holds 0,
    // 122, 123.
    copyImageChannels(destination, 1, 2, 2, source);
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 3; ++x) {
            EXPECT_EQ(destination(x, y, 0, 0), 0.0f);
            EXPECT_EQ(destination(x, y, 0, 1), source(x, y, 0, 2));
            EXPECT_EQ(destination(x, y, 0, 2), source(x, y, 0, 3));
        }

    // Ranges that do not fit and sources that are too small write nothing.
    struct Case {
        std::size_t to, from, count;
        std::size_t sourceWidth;
        const char* message;
    };
    // The first case needs channels 2 and 3 of a 3-channel destination, the second 3 and 4 of a
    // 4-channel source. An empty range passes even though it starts at 5, past the end. The last
    // offers 2 x 2 = 4 source pixels where 6 are needed.
    const Case cases[] = {
        { 2, 0, 2, 3, "Channel range outside the image" },
        { 0, 3, 2, 3, "Channel range outside the image" },
        { 0, 5, 0, 3, nullptr },
        { 0, 0, 1, 2, "Source image has fewer pixels than the destination" },
    };
    for (const Case& c : cases) {
        const Texture from(c.sourceWidth, 2, 1, 4);
        // The 7s differ from the source's zeros, so values written before the throw would show up
        // in the comparison of all 3 * 2 * 3 = 18.
        Texture to = makeImage(3, 2, 3, [](auto, auto, auto) { return 7.0f; });
        if (c.message) {
            try {
                copyImageChannels(to, c.to, c.from, c.count, from);
                ADD_FAILURE() << c.message;
            } catch (const std::out_of_range& error) {
                EXPECT_EQ(std::string(error.what()), c.message);
            }
        } else {
            copyImageChannels(to, c.to, c.from, c.count, from);
        }
        EXPECT_EQ(pixelsOf(to), std::vector<float>(18, 7.0f)) << c.to << c.from << c.count;
    }
}

TEST(PreviewImage, PhysicalSize)
{
    struct Case {
        float widthMM, heightMM;
        std::uint32_t width, height;
        double aspect;
    };
    // The longer side gets 200 pixels and the other follows the ratio: 30 x 20 gives 200 * 20 / 30
    // = 133.3, so 133. For 1000 x 1 that would be 0.2, which is raised to one pixel. A zero width
    // means an unknown ratio, reported as 0, and fills the box. A negative width keeps its ratio
    // of -2 but ends at one pixel.
    const Case cases[] = {
        { 40.0f, 10.0f, 200, 50, 4.0 },
        { 10.0f, 40.0f, 50, 200, 0.25 },
        { 0.0f, 0.0f, 200, 200, 0.0 },
        { 0.0f, 10.0f, 200, 200, 0.0 },
        { 30.0f, 20.0f, 200, 133, 1.5 },
        { 1000.0f, 1.0f, 200, 1, 1000.0 },
        { 20.0f, 20.0f, 200, 200, 1.0 },
        { -20.0f, 10.0f, 1, 200, -2.0 },
    };
    for (const Case& c : cases) {
        const PreviewImage preview(
            Texture(2, 2, 1, 3), { c.widthMM, c.heightMM }, kTopLeft, ColorSpec::sRGB_E());
        EXPECT_EQ(preview.fitPixelSize(200, 200), std::make_pair(c.width, c.height))
            << c.widthMM << " x " << c.heightMM;
        EXPECT_DOUBLE_EQ(preview.getAspectRatio(), c.aspect) << c.widthMM << " x " << c.heightMM;
    }
}

TEST(PreviewImage, ColourAndAlphaImages)
{
    const Texture colour
        = makeImage(4, 3, 3, [](auto x, auto y, auto c) { return float(x + 4 * y) + 0.1f * c; });
    // The second channel is -1 throughout: just channel 0 of an alpha image may reach the picture,
    // and a wrong pick would fail below.
    const Texture alpha = makeImage(
        4, 3, 2, [](auto x, auto y, auto c) { return c == 0 ? 0.05f * float(x + 4 * y) : -1.0f; });
    const PreviewImage preview(colour, alpha, { 8.0f, 6.0f }, kBottomLeft, ColorSpec::sRGB_E());
    EXPECT_TRUE(preview.hasAlpha());
    ASSERT_EQ(preview.getImage().getChannels(), 4u);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 4; ++x) {
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_EQ(preview.getImage()(x, y, 0, c), colour(x, y, 0, c));
            EXPECT_EQ(preview.getImage()(x, y, 0, 3), alpha(x, y, 0, 0));
        }
    EXPECT_EQ(preview.getSizeMM(), (PreviewImage::SizeMM { 8.0f, 6.0f }));
    EXPECT_EQ(preview.getOrigin(), kBottomLeft);
    EXPECT_FALSE(preview.getWhitePoint());

    try {
        PreviewImage tooSmall(
            colour, Texture(4, 2, 1, 1), { 8.0f, 6.0f }, kTopLeft, ColorSpec::sRGB_E());
        FAIL() << "an alpha image smaller than the colour image";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(std::string(error.what()), "Source image has fewer pixels than the destination");
    }
    // Without alpha when the channels equal the colour specification's.
    EXPECT_FALSE(PreviewImage(colour, kTopLeft, ColorSpec::sRGB_E()).hasAlpha());
    EXPECT_EQ(PreviewImage(colour, kTopLeft, ColorSpec::sRGB_E()).getSizeMM(),
        (PreviewImage::SizeMM { 0.0f, 0.0f }));
    // With no specification there is no channel count to compare against, and the answer is false
    // rather than an error.
    EXPECT_FALSE(PreviewImage(colour, kTopLeft, ColorSpecPtr {}).hasAlpha());
}

class PreviewDisplay : public ::testing::Test {
protected:
    const ColorSpaceNonlinear_sRGB encoder { false, 0,
        whitePointOfIlluminant(Illuminant(Illuminant::D65)) };
    const TargetColorSpace d65 = sRGBSpaceForIlluminant(Illuminant(Illuminant::D65), 1);
};

TEST_F(PreviewDisplay, EncodesColourChannels)
{
    // Rows 0.5 grey and pure red.
    const Texture pixels = makeImage(
        2, 2, 3, [](auto, auto y, auto c) { return y == 0 ? 0.5f : (c == 0 ? 1.0f : 0.0f); });
    const auto preview
        = makePreviewImage(Texture(pixels), { 2.0f, 2.0f }, kTopLeft, ColorSpec::sRGB_E());
    const auto [display, ok] = preview->toDisplayTexture(encoder, d65, kTopLeft);
    ASSERT_TRUE(ok);
    ASSERT_EQ(display.getChannels(), 3u);
    ASSERT_EQ(display.getDepth(), 1u);
    // Grey 0.5 encodes to 1.055 * 0.5^(1/2.4) - 0.055 = 0.73536 in all three channels, so it stays
    // neutral although sRGB,E and the D65 display differ in white. Red likewise must not leak into
    // green.
    for (std::size_t x = 0; x < 2; ++x) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(display(x, 0, 0, c), 0.7353569f, 1e-4);
        EXPECT_NEAR(display(x, 1, 0, 0), 1.0f, 1e-4);
        EXPECT_NEAR(display(x, 1, 0, 1), 0.0f, 1e-4);
    }

    // Rows flip only when both origins are known and differ.
    const PreviewImage bottomUp(Texture(pixels), { 2.0f, 2.0f }, kBottomLeft, ColorSpec::sRGB_E());
    const auto flipped = bottomUp.toDisplayTexture(encoder, d65, kTopLeft).first;
    // The red row, stored second, now comes first. Green is checked as well because the grey row
    // would give 0.735 in both channels.
    EXPECT_NEAR(flipped(0, 0, 0, 0), 1.0f, 1e-4);
    EXPECT_NEAR(flipped(0, 0, 0, 1), 0.0f, 1e-4);
    const auto kept = bottomUp.toDisplayTexture(encoder, d65, lumf::ImageOrigin {}).first;
    EXPECT_EQ(pixelsOf(kept), pixelsOf(display));
    const PreviewImage unknown(
        Texture(pixels), { 2.0f, 2.0f }, lumf::ImageOrigin {}, ColorSpec::sRGB_E());
    EXPECT_EQ(
        pixelsOf(unknown.toDisplayTexture(encoder, d65, kBottomLeft).first), pixelsOf(display));
}

TEST_F(PreviewDisplay, AlphaForCompositing)
{
    // Pixels: transparent, opaque, half covered black, half covered white.
    const std::vector<std::vector<float>> rgba = {
        { 0.2f, 0.4f, 0.6f, 0.0f },
        { 0.2f, 0.4f, 0.6f, 1.0f },
        { 0.0f, 0.0f, 0.0f, 0.5f },
        { 1.0f, 1.0f, 1.0f, 0.5f },
    };
    const Texture pixels = makeImage(4, 1, 4, [&](auto x, auto, auto c) { return rgba[x][c]; });
    const PreviewImage preview(Texture(pixels), { 1.0f, 1.0f }, kTopLeft, ColorSpec::sRGB_E());
    ASSERT_TRUE(preview.hasAlpha());
    const auto [display, ok] = preview.toDisplayTexture(encoder, d65, kTopLeft);
    ASSERT_TRUE(ok);
    ASSERT_EQ(display.getChannels(), 4u);
    // Alpha 0 and 1 pass unchanged, and the transparent pixel keeps its encoded colour instead of
    // turning black.
    for (std::size_t x = 0; x < 2; ++x) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(
                display(x, 0, 0, c), ColorSpaceNonlinear_sRGB::encodeComponent(rgba[x][c]), 1e-4)
                << x << " " << c;
        EXPECT_NEAR(display(x, 0, 0, 3), rgba[x][3], 1e-6) << x;
    }
    // Black over the display: a' = 1 - 0.5^(2/2.2) (no colour to scale).
    EXPECT_NEAR(display(2, 0, 0, 3), 1.0f - std::pow(0.25f, 1.0f / 2.2f), 1e-5);
    // The alpha just checked is about 1 - 0.533 = 0.467, a little under the stored 0.5. Scaling
    // leaves a black colour at zero.
    EXPECT_NEAR(display(2, 0, 0, 0), 0.0f, 1e-6);
    // White: covered = 0.25 + 0.5, a' = 1 - 0.75^(1/2.2) + 0.5^(1/2.2), and
    // the colour is scaled by 0.5^(1/2.2) / a'.
    const float p = std::pow(0.5f, 1.0f / 2.2f);
    // In numbers, p is about 0.730 and 0.75^(1/2.2) about 0.877, so a' is about 0.852 and the
    // colour 0.730 / 0.852 = 0.856. The limit of 1 is not reached here.
    const float whiteAlpha = std::min(1.0f, 1.0f - std::pow(0.75f, 1.0f / 2.2f) + p);
    EXPECT_NEAR(display(3, 0, 0, 3), whiteAlpha, 1e-5);
    EXPECT_NEAR(display(3, 0, 0, 0), p / whiteAlpha, 1e-4);

    // A picture with its own white goes through XYZ, its alpha copied as it is.
    const PreviewImage ownWhite(Texture(pixels), { 1.0f, 1.0f }, kTopLeft, ColorSpec::sRGB_E(),
        whitePointOfIlluminant(Illuminant(Illuminant::E)));
    const auto [plain, plainOk] = ownWhite.toDisplayTexture(encoder, d65, kTopLeft);
    ASSERT_TRUE(plainOk);
    for (std::size_t x = 0; x < 4; ++x)
        EXPECT_EQ(plain(x, 0, 0, 3), rgba[x][3]) << x;
    // White relative to the picture's own white arrives as display white, 1.0, where the
    // compositing path above gave this pixel about 0.856.
    EXPECT_NEAR(plain(3, 0, 0, 0), 1.0f, 1e-4);
}

TEST_F(PreviewDisplay, FailedConversionsGiveNothing)
{
    const Texture pixels(2, 2, 1, 3);
    const PreviewImage noSpec(Texture(pixels), { 1.0f, 1.0f }, kTopLeft, ColorSpecPtr {});
    // Has to exist before the conversions run, so that their messages are collected. The list is
    // asserted to be non-empty further down because back() on an empty one is undefined.
    LumfLogCapture log;
    const auto [display, ok] = noSpec.toDisplayTexture(encoder, d65, kTopLeft);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(display.isEmpty());

    const auto [converted, convertedOk]
        = noSpec.convertToColorSpace(TrichromaticSpace::sRGB_D65(), kTopLeft);
    EXPECT_FALSE(convertedOk);
    EXPECT_TRUE(converted.isEmpty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), L"Invalid/unsupported color space transformation");

    // Fewer channels than a spectral colour specification needs: no transform is run
    // over the pixels' end.
    const PreviewImage narrow(Texture(pixels), { 1.0f, 1.0f }, kTopLeft,
        ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(5, 400.0f, 700.0f), "five"));
    EXPECT_FALSE(narrow.toDisplayTexture(encoder, d65, kTopLeft).second);
    EXPECT_FALSE(narrow.convertToColorSpace(TrichromaticSpace::sRGB_D65(), kTopLeft).second);
}

TEST(PreviewConversion, IntoATrichromaticSpace)
{
    // Row 0 holds these colours and row 1 their doubles, up to 1.2 in blue, so clamping to 1 would
    // be noticed. Alpha is 0.3 in both rows, which leaves the colours to show the row order.
    const std::vector<float> rgba = { 0.2f, 0.4f, 0.6f, 0.3f };
    const Texture pixels = makeImage(
        1, 2, 4, [&](auto, auto y, auto c) { return c == 3 ? rgba[3] : rgba[c] * float(y + 1); });
    const PreviewImage preview(Texture(pixels), { 1.0f, 2.0f }, kBottomLeft, ColorSpec::sRGB_E());

    // Into its own space: the values themselves, alpha copied, rows flipped.
    const auto [same, sameOk]
        = preview.convertToColorSpace(TrichromaticSpace::sRGB_EqualEnergy(), kTopLeft);
    ASSERT_TRUE(sameOk);
    ASSERT_EQ(same.getChannels(), 4u);
    // Output row y comes from source row 1 - y, since the picture starts at the bottom and the
    // target at the top. The values stay linear: unlike toDisplayTexture, no sRGB curve is
    // applied.
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(same(0, y, 0, c), pixels(0, 1 - y, 0, c), 1e-5) << y << " " << c;

    // Into XYZ: the sRGB,E matrix.
    const auto [xyz, xyzOk] = preview.convertToColorSpace(TrichromaticSpace::XYZ(), kBottomLeft);
    ASSERT_TRUE(xyzOk);
    const ov::ColorMatrix& m = TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
    // Each output channel is one matrix row times the pixel's red, green and blue; alpha takes no
    // part and is compared exactly. The requested origin is the picture's own, so rows match
    // without a flip.
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t r = 0; r < 3; ++r) {
            const float expected = m(r, 0) * pixels(0, y, 0, 0) + m(r, 1) * pixels(0, y, 0, 1)
                + m(r, 2) * pixels(0, y, 0, 2);
            EXPECT_NEAR(xyz(0, y, 0, r), expected, 1e-5) << y << " " << r;
        }
        EXPECT_EQ(xyz(0, y, 0, 3), rgba[3]);
    }
}

} // namespace
