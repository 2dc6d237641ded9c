/*
 * Checks a framebuffer wrapper against the GL state it produces: attachments and their formats,
 * sample counts, draw buffers, completeness and release. The tests create a framebuffer, then ask
 * GL itself or the wrapper's getters what came of it. Creating with a zero size yields just the GL
 * name, and several tests use this to add attachments by hand afterwards.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {
namespace {

using Framebuffers = test::GLTest;

// Asks GL for the format of level 0 instead of relying on what the wrapper recorded. It leaves no
// texture bound to `target`.
GLint internalFormatOf(GLuint texture, GLenum target)
{
    GLint format = 0;
    glBindTexture(target, texture);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(target, 0);
    return format;
}

// A framebuffer that already has a name ignores a second create, even with a usable size. To get
// attachments from create it must be released first.
TEST_F(Framebuffers, AZeroSizeMakesOnlyTheName)
{
    Framebuffer framebuffer;
    framebuffer.create({ 0, 0 }, GL_RGBA32F, false, true, 0, { 0 });
    const unsigned int name = framebuffer.getId();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(framebuffer.getColorTextures().empty());
    EXPECT_TRUE(framebuffer.getAttachments().empty());
    framebuffer.create({ 4, 4 }, GL_RGBA32F, false, true, 0, { 0 });
    EXPECT_EQ(framebuffer.getId(), name);
    EXPECT_TRUE(framebuffer.getColorTextures().empty());
}

// A format list as long as the attachment list is used entry by entry. With a different length the
// first format serves both attachments, so three formats for two attachments give GL_RGBA16F
// twice. An empty list gives GL_RGBA32F.
TEST_F(Framebuffers, ColourFormatsPerAttachment)
{
    const struct {
        const char* title;
        std::vector<unsigned int> formats;
        GLint first;
        GLint second;
    } cases[] = {
        { "one per attachment", { GL_RGBA16F, GL_R32F }, GL_RGBA16F, GL_R32F },
        { "one for all", { GL_RGBA16F }, GL_RGBA16F, GL_RGBA16F },
        { "none", {}, GL_RGBA32F, GL_RGBA32F },
        { "three for two", { GL_RGBA16F, GL_R32F, GL_RGBA32F }, GL_RGBA16F, GL_RGBA16F },
    };
    for (const auto& entry : cases) {
        Framebuffer framebuffer;
        // Makes the name with no attachments, so that the textures come from createColorTextures
        // alone.
        framebuffer.create({ 0, 0 }, GL_RGBA32F, false, true, 0, {});
        framebuffer.createColorTextures({ 0, 1 }, { 4, 4 }, entry.formats, 0);
        ASSERT_EQ(framebuffer.getColorTextures().size(), 2u) << entry.title;
        EXPECT_EQ(internalFormatOf(framebuffer.getColorTexture(0), GL_TEXTURE_2D), entry.first)
            << entry.title;
        EXPECT_EQ(internalFormatOf(framebuffer.getColorTexture(1), GL_TEXTURE_2D), entry.second)
            << entry.title;
    }
}

TEST_F(Framebuffers, MultisampledAttachmentsAreMultisampleTextures)
{
    Framebuffer framebuffer;
    framebuffer.create({ 8, 8 }, GL_RGBA32F, false, true, 4, { 0 });
    EXPECT_EQ(framebuffer.getTextureTarget(), static_cast<unsigned int>(GL_TEXTURE_2D_MULTISAMPLE));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, framebuffer.getDepthTexture());
    // Starts at 0, so a query that fails and writes nothing cannot pass for 4 samples.
    GLint samples = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &samples);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    EXPECT_EQ(samples, 4);
    EXPECT_TRUE(framebuffer.isComplete()) << framebuffer.getStatusText();
}

// Drawing to several attachments needs a list of draw buffers, which bind has to set; a second
// output would otherwise be lost. After unbind the default framebuffer must draw to its back
// buffer as before.
TEST_F(Framebuffers, BindDrawsIntoEveryAttachmentAndUnbindGivesTheDefaultBack)
{
    GLint defaultDrawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &defaultDrawBuffer);
    EXPECT_EQ(defaultDrawBuffer, GL_BACK);

    Framebuffer framebuffer;
    framebuffer.create({ 2, 2 }, GL_RGBA32F, false, false, 0, { 0, 1 });
    ASSERT_TRUE(framebuffer.isComplete()) << framebuffer.getStatusText();
    // The two outputs write different values, so swapped attachments show up as well as missing
    // ones.
    test::FullScreenProgram program("layout(location = 1) out vec4 Second;\n"
                                    "void main() { FragColor = vec4(0.25); Second = "
                                    "vec4(0.75); }\n");
    framebuffer.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, 2, 2);
    program.program().use();
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    program.program().unbind();
    for (GLenum attachment : { GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1 }) {
        // Reading uses one attachment at a time, chosen separately from the draw buffers.
        glReadBuffer(attachment);
        const ov::Image<float> pixels = test::readFramebuffer(2, 2);
        EXPECT_FLOAT_EQ(pixels(1, 1, 0, 0), attachment == GL_COLOR_ATTACHMENT0 ? 0.25f : 0.75f);
    }
    framebuffer.unbind();
    // Starts at -1 because 0 is the expected answer and must come from GL.
    GLint binding = -1, drawBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    EXPECT_EQ(binding, 0);
    EXPECT_EQ(drawBuffer, GL_BACK);
}

// GL requires the same sample count for the attachments of a framebuffer. Here the colour texture
// has 4 samples and the depth renderbuffer is not multisampled, so the status, the yes or no
// answer and the text must all report that.
TEST_F(Framebuffers, MixedSamplingIsIncompleteAndNamed)
{
    Framebuffer framebuffer;
    framebuffer.create({ 0, 0 }, GL_RGBA32F, false, false, 0, {});
    framebuffer.createColorTexture({ 4, 4 }, GL_RGBA32F, 4);
    framebuffer.createDepthRenderbuffer({ 4, 4 }, false);
    EXPECT_EQ(framebuffer.checkStatus(),
        static_cast<unsigned int>(GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE));
    EXPECT_FALSE(framebuffer.isComplete());
    EXPECT_EQ(framebuffer.getStatusText(), "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE");
}

// After release the texture getters return 0, even for an index that no longer has a texture,
// while width and height keep their last values. With the name gone, create builds a complete
// framebuffer again.
TEST_F(Framebuffers, ReleaseDropsTheObjectsAndKeepsTheSize)
{
    Framebuffer framebuffer;
    framebuffer.create({ 4, 3 }, GL_RGBA32F, true, true, 0, { 0 });
    ASSERT_TRUE(framebuffer.isComplete()) << framebuffer.getStatusText();
    framebuffer.release();
    EXPECT_EQ(framebuffer.getId(), 0u);
    EXPECT_EQ(framebuffer.getColorTexture(0), 0u);
    EXPECT_EQ(framebuffer.getDepthTexture(), 0u);
    EXPECT_EQ(framebuffer.getWidth(), 4);
    EXPECT_EQ(framebuffer.getHeight(), 3);
    framebuffer.create({ 4, 3 }, GL_RGBA32F, false, true, 0, { 0 });
    EXPECT_TRUE(framebuffer.isComplete());
}

} // namespace
} // namespace MIRAVEL::mview
