/*
 * Creates render targets with different formats, depth attachments and sample counts, then asks GL
 * itself what was allocated. The successful cases read back pixels or sample counts; the failing
 * ones check that a refusal leaves no texture, framebuffer binding or storage behind. The two
 * kinds of refusal differ: an incomplete target throws, while an oversized renderbuffer only
 * prints to stderr.
 */
#include "HeadlessGL.h"

#include <miravel/mview/FramebufferObject.h>
#include <miravel/mview/TextureRenderTarget.h>

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using TextureRenderTargets = test::GLTest;

TEST_F(TextureRenderTargets, TheBakingSetUpIsCompleteAndReadsBackAsRGB)
{
    TextureRenderTarget target;
    target.create(128, 128, GL_RGB, 0, false, 0);
    target.bind();
    EXPECT_EQ(
        glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 128, 128);
    glClearColor(0.5f, 0.25f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target.unbind();
    // A normalized colour format cannot hold -1, so pixels that the read does not fill stand out.
    std::vector<float> pixels(128 * 128 * 3, -1.0f);
    glBindTexture(GL_TEXTURE_2D, target.getColorTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL_RGB stores 8 bits per channel.
    EXPECT_NEAR(pixels[0], 0.5f, 1.0f / 255.0f);
    // The last element is the blue of the last pixel. 1.0 is exact in 8 bits, whereas 0.5 falls
    // between 127/255 and 128/255 and needs the tolerance above.
    EXPECT_FLOAT_EQ(pixels[pixels.size() - 1], 1.0f);
}

TEST_F(TextureRenderTargets, MultisampledWithADepthTexture)
{
    TextureRenderTarget target;
    target.create(16, 16, GL_RGBA16F, 0, true, 4);
    for (GLuint texture : { target.getColorTexture(), target.getDepthTexture() }) {
        // A multisampled texture can be bound and queried only through its own target, not through
        // GL_TEXTURE_2D.
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
        GLint samples = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &samples);
        EXPECT_EQ(samples, 4);
    }
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

// The bake used to read an incomplete target as if it had been drawn.
TEST_F(TextureRenderTargets, AnUnsupportedColourFormatThrowsAndKeepsNothing)
{
    TextureRenderTarget target;
    try {
        target.create(16, 16, GL_RGB9_E5, 0, false, 0);
        // FAIL returns from the test instead of throwing, so the handler below does not see it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(), "Framebuffer attachement incomplete: GL_FRAMEBUFFER_UNSUPPORTED ");
    }
    EXPECT_EQ(target.getColorTexture(), 0u);
    EXPECT_EQ(target.getFramebuffer(), nullptr);
    // Starts at -1 so that a failed query cannot pass for binding 0.
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0);
}

TEST_F(TextureRenderTargets, ADepthRenderbufferBeyondTheLimitIsRefused)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximum);
    Renderbuffer renderbuffer;
    testing::internal::CaptureStderr();
    // Only the width exceeds the limit; one dimension is enough for the refusal.
    renderbuffer.setStorage(GL_DEPTH_COMPONENT24, maximum + 1, 16);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
        "Renderbuffer::Renderbuffer() ERROR:\n\tSize too big (" + std::to_string(maximum + 1)
            + ", 16)\n");
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.getId());
    GLint width = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // A renderbuffer without storage reports width 0, so this shows that nothing was allocated.
    EXPECT_EQ(width, 0);
}

} // namespace
} // namespace MIRAVEL::mview
