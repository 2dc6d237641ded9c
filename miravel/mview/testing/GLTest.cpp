/*
 * Surrounds each GL test with a known context state and gives tests the means to read back and
 * compare pictures. SetUp makes the shared context current or skips the test; TearDown first
 * reports an error the test left, then resets the state so that tests do not depend on their
 * order. Pictures go to a folder fixed at build time, and a comparison writes both sides there
 * before it judges them.
 */
#include "HeadlessGL.h"
#include "HeadlessGLDetail.h"

#include <GL/glew.h>

#include <ov/imageio/ImageIO.h>

#include <cmath>

#ifndef MVIEW_TEST_PICTURE_DIR
#error "MVIEW_TEST_PICTURE_DIR names the folder of the test pictures"
#endif

// Kept apart from the Qt side: Qt's OpenGL headers and GLEW's exclude each
// other.

namespace MIRAVEL::mview::test {

namespace detail {

bool initialiseGlew(std::string& failure)
{
    // A core context lists no extension string: GLEW must probe the entry
    // points itself, and its probe leaves GL_INVALID_ENUM behind.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Cleared before the status is looked at, so no error of the probe reaches the first test on
    // either outcome.
    clearGLErrors();
    if (status != GLEW_OK) {
        failure = std::string("glewInit failed: ")
            + reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    return true;
}

void clearGLErrors()
{
    // One glGetError call returns and resets a single error flag, and several may be pending,
    // hence the loop.
    while (glGetError() != GL_NO_ERROR) { }
}

} // namespace detail

void GLTest::SetUp()
{
    HeadlessGL* gl = HeadlessGL::instance();
    // GTEST_SKIP returns from SetUp, so makeCurrent is not reached with a null pointer.
    if (!gl)
        GTEST_SKIP() << "GL test skipped: " << HeadlessGL::skipReason();
    gl->makeCurrent();
}

void GLTest::TearDown()
{
    HeadlessGL* gl = HeadlessGL::instance();
    // TearDown also runs after a skipped SetUp, when there is no context to call GL on.
    if (!gl)
        return;
    // Checked ahead of the resets below, so that an error reported here comes from the test and
    // not from them.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error";
    // Every test starts from the default framebuffer, program and the
    // fixed-function state of a new context, whichever test ran before it
    // (the order of the tests follows the unity batches).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glActiveTexture(GL_TEXTURE0);
    while (glGetError() != GL_NO_ERROR) { }
}

std::filesystem::path pictureFolder()
{
    const std::filesystem::path folder = MVIEW_TEST_PICTURE_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

void writePicture(const std::string& name, const ov::Image<float>& picture)
{
    ov::writeImage(picture, pictureFolder() / (name + ".exr"), ov::ImageFormat::Exr);
}

::testing::AssertionResult picturesMatch(const std::string& name, const ov::Image<float>& actual,
    const ov::Image<float>& expected, float tolerance)
{
    // Both pictures are written before any check, so they can be looked at even when the sizes
    // differ.
    const std::filesystem::path folder = pictureFolder();
    ov::writeImage(actual, folder / (name + ".exr"), ov::ImageFormat::Exr);
    ov::writeImage(expected, folder / (name + "-reference.exr"), ov::ImageFormat::Exr);
    if (actual.getDimensions() != expected.getDimensions())
        return ::testing::AssertionFailure()
            << name << ": size " << actual.getWidth() << "x" << actual.getHeight() << "x"
            << actual.getChannels() << ", reference " << expected.getWidth() << "x"
            << expected.getHeight() << "x" << expected.getChannels();
    const std::uint64_t count = actual.getElementCount();
    std::uint64_t differing = 0;
    // Holds the index of the first differing element; count means none found yet.
    std::uint64_t first = count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const float a = actual.getData()[i];
        const float e = expected.getData()[i];
        // Written as a negated "within tolerance" so that a NaN on either side counts as a
        // difference; a plain "greater than" would let it pass.
        if (!(std::fabs(a - e) <= tolerance)) {
            if (differing++ == 0)
                first = i;
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::uint64_t channels = actual.getChannels();
    // Channels lie next to each other within a pixel. With width 4 and 4 channels, element 22 is
    // pixel 5, channel 2, reported as pixel (1, 1).
    const std::uint64_t pixel = first / channels;
    return ::testing::AssertionFailure()
        << name << ": " << differing << " elements differ by more than " << tolerance
        << "; first at pixel (" << pixel % actual.getWidth() << ", " << pixel / actual.getWidth()
        << ") channel " << first % channels << ": " << actual.getData()[first] << " against "
        << expected.getData()[first] << " (pictures in " << folder.string() << ")";
}

ov::Image<float> readFramebuffer(int width, int height)
{
    ov::Image<float> image(
        static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 1, 4);
    // An alignment of 1 makes GL write the rows without padding, as the image's contiguous storage
    // expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, image.getData());
    return image;
}

} // namespace MIRAVEL::mview::test
