// The screenshot readback: the colour conversion from the render space to
// linear sRGB, the row order, the GL read of a (multisampled) framebuffer
// and the 8-bit copy of the shown frame.
#include "HeadlessGL.h"
#include "OffscreenTarget.h"

#include <ViewerLibrary/View/Rendering/FrameReadback.h>

#include <lumf/resource/TrichromaticSpace.h>

#include <QImage>

#include <gtest/gtest.h>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Rendering;
using MIRAVEL::mview::test::GLTest;

namespace {

// Stores the transpose: m(c, r) goes to rows[3 * r + c], so a matrix that acts on column vectors
// comes out in the row-vector layout that renderToLinearSRGB takes. The 0.5 at m(0, 1) of a skew
// matrix, for instance, lands at index 3, not 1.
MIRAVEL::mview::Matrix3f forRowVectors(const Matrix3x3f& m)
{
    MIRAVEL::mview::Matrix3f rows {};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rows[3 * r + c] = m(c, r);
    return rows;
}

// Points at the first channel of a pixel in tightly packed, interleaved rows. y counts rows as
// stored, so row 0 is GL's bottom row before finishFloatReadback and the top row after it. x and y
// must lie inside the texture.
const float* texel(const MIRAVEL::utils::Texture<float>& t, std::size_t x, std::size_t y)
{
    return t.getData() + (y * t.getWidth() + x) * t.getChannels();
}

} // namespace

TEST(FrameReadback, RenderSpaceBecomesLinearSRGB)
{
    const Matrix3x3f srgb = lumf::resource::TrichromaticSpace::sRGB_D65().rgbToXyz;
    // Rendering in sRGB itself: nothing to convert.
    const Matrix3x3f same = renderToLinearSRGB(forRowVectors(srgb));
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(same(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    // Pseudo-spectral rendering works in XYZ: its D65 white is sRGB white.
    const Matrix3x3f fromXyz = renderToLinearSRGB(MIRAVEL::mview::identityMatrix3f());
    // Multiplying by (1, 1, 1) sums the columns of rgbToXyz, which gives the XYZ of the sRGB
    // white; the conversion has to bring it back to 1 in each channel.
    const Vector3f white = fromXyz * (srgb * Vector3f { 1, 1, 1 });
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(white[c], 1.0f, 1e-5f);
    // An asymmetric render matrix is taken as the row-vector matrix it is.
    const Matrix3x3f skew = Matrix3x3f::fromRows({ 1, 0.5f, 0, 0, 1, 0, 0, 0, 1 });
    const Matrix3x3f fromSkew = renderToLinearSRGB(forRowVectors(srgb * skew));
    // The sRGB parts cancel and leave skew itself, so a pure green input picks out its column 1:
    // (0.5, 1, 0).
    const Vector3f green = fromSkew * Vector3f { 0, 1, 0 };
    EXPECT_NEAR(green[0], 0.5f, 1e-5f);
    EXPECT_NEAR(green[1], 1.0f, 1e-5f);
}

TEST(FrameReadback, RowsComeTopFirstAndEveryPixelIsConverted)
{
    // Two columns by three rows, with the stored row in red and the column in green, so each pixel
    // tells where it came from once the rows have moved.
    MIRAVEL::utils::Texture<float> picture(2, 3, 1, 3);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 2; ++x) {
            float* value = picture.getData() + (y * 2 + x) * 3;
            value[0] = static_cast<float>(y);
            value[1] = static_cast<float>(x);
            value[2] = 1.0f;
        }
    // Swaps red and green, doubles blue.
    finishFloatReadback(picture, Matrix3x3f::fromRows({ 0, 1, 0, 1, 0, 0, 0, 0, 2 }));
    // Pixel (1, 0) of the result comes from stored row 2 with (2, 1, 1): the swap makes it (1, 2,
    // 1) and the doubling (1, 2, 2).
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 2; ++x) {
            const float* value = texel(picture, x, y);
            EXPECT_EQ(value[0], static_cast<float>(x));
            EXPECT_EQ(value[1], static_cast<float>(2 - y)) << "GL's bottom row is the last";
            EXPECT_EQ(value[2], 2.0f);
        }
}

TEST(FrameReadback, FewerThanThreeChannelsAreRefused)
{
    MIRAVEL::utils::Texture<float> picture(2, 2, 1, 2);
    try {
        finishFloatReadback(picture, Matrix3x3f::identity());
        // Reached only when nothing was thrown. An exception of another type isn't caught here and
        // fails the test as well.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Stride of given range is too small");
    }
}

TEST(FrameReadback, ShownFrameKeepsRedGreenBlueAndDropsAlpha)
{
    // ARGB32 isn't premultiplied, so the colour 10 survives the alpha of 40 unscaled, as the last
    // check expects.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    image.setPixelColor(2, 1, QColor(200, 100, 50, 255));
    const auto texture = imageToTexture8Bit(image);
    ASSERT_EQ(texture->getWidth(), 3u);
    ASSERT_EQ(texture->getHeight(), 2u);
    ASSERT_EQ(texture->getChannels(), 3u);
    // Pixel (2, 1) starts at byte 15 of 18: rows are 9 bytes long without padding, and the image's
    // last row stays last.
    const std::uint8_t* last = texture->getData() + (1 * 3 + 2) * 3;
    EXPECT_EQ(last[0], 200);
    EXPECT_EQ(last[1], 100);
    EXPECT_EQ(last[2], 50);
    EXPECT_EQ(texture->getData()[0], 10);
}

class FramebufferReadbackTest : public GLTest { };

TEST_F(FramebufferReadbackTest, MultisampledFrameIsResolvedAtItsSize)
{
    constexpr int kWidth = 24;
    constexpr int kHeight = 16;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // A float format is needed for the 2.5 below; a normalised one would clamp it to 1.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA32F, kWidth, kHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(
        glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Bottom half 2.5 (HDR) red, top half green.
    glEnable(GL_SCISSOR_TEST);
    // glClear respects the scissor box, whose origin is at the bottom left: rows 0 to 7 turn red
    // here and rows 8 to 15 green with the next box.
    glScissor(0, 0, kWidth, kHeight / 2);
    glClearColor(2.5f, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test also limits framebuffer blits, so it mustn't stay on with the top half's
    // box during the readback.
    glDisable(GL_SCISSOR_TEST);

    MIRAVEL::utils::Texture<float> picture = readFramebufferRGB32F(framebuffer, kWidth, kHeight, 0);
    // The test's own framebuffer was bound before the call, so a 0 here shows that the readback
    // changed the draw binding. Starting at -1 keeps a failed query from passing as 0.
    GLint drawBinding = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    EXPECT_EQ(drawBinding, 0);
    // Deleted ahead of the size assertions, since a failing ASSERT returns from the test and would
    // skip the clean-up.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);

    ASSERT_EQ(picture.getWidth(), static_cast<std::uint64_t>(kWidth));
    ASSERT_EQ(picture.getHeight(), static_cast<std::uint64_t>(kHeight));
    EXPECT_EQ(texel(picture, 5, 0)[0], 2.5f);
    EXPECT_EQ(texel(picture, 5, kHeight - 1)[1], 1.0f);
    // The identity leaves the colours alone, so only the row order changes: red moves from row 0
    // to row 15.
    finishFloatReadback(picture, Matrix3x3f::identity());
    EXPECT_EQ(texel(picture, 5, 0)[1], 1.0f) << "top row first";
    EXPECT_EQ(texel(picture, 23, kHeight - 1)[0], 2.5f);
}

TEST_F(FramebufferReadbackTest, FailingStepIsNamed)
{
    // 12345 is no framebuffer name.
    try {
        (void)readFramebufferRGB32F(12345, 4, 4, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("Bind source frame buffer", 0), 0u)
            << error.what();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
