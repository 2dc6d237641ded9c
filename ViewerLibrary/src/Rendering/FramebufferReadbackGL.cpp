/*
 * Copies the colour of a framebuffer into a float texture in main memory. The source is blitted
 * into a temporary framebuffer and the texture behind that is read. A suitable OpenGL context must
 * be current for the whole call, including the destructor of the temporary objects.
 */
#include <ViewerLibrary/View/Rendering/FrameReadback.h>

#include <miravel/mview/GLError.h>

#include <GL/glew.h>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

// The target framebuffer with its float colour texture, deleted on the way
// out also when a step throws.
struct FloatTarget {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    // Zero means not created yet, so a failure half way deletes just what exists.
    ~FloatTarget()
    {
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (texture)
            glDeleteTextures(1, &texture);
    }
};

} // namespace

MIRAVEL::utils::Texture<float> readFramebufferRGB32F(
    unsigned int sourceFramebuffer, int width, int height, unsigned int restoreFramebuffer)
{
    using MIRAVEL::mview::checkGLError;
    // Drops errors left by earlier calls, which the first check below would otherwise blame on
    // this function.
    MIRAVEL::mview::clearGLError("readFramebufferRGB32F");
    FloatTarget target;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // The null pointer reserves storage without uploading anything; the blit fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, width, height, 0, GL_RGB, GL_FLOAT, nullptr);
    // Only level 0 exists, while the default minifying filter expects mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    // Goes back to the caller's framebuffer and not to 0, which need not be the one the caller
    // draws into.
    glBindFramebuffer(GL_FRAMEBUFFER, restoreFramebuffer);
    checkGLError("Create target frame buffer");

    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    checkGLError("Bind source frame buffer");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    checkGLError("Bind target frame buffer");
    // Also resolves a multisampled source.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    checkGLError("Blit frame buffer");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, restoreFramebuffer);
    checkGLError("Unbind target frame buffer");
    glBindFramebuffer(GL_READ_FRAMEBUFFER, restoreFramebuffer);
    checkGLError("Unbind source frame buffer");

    MIRAVEL::utils::Texture<float> picture(
        static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 1, 3);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    checkGLError("Bind target frame buffer color texture");
    // Makes the rows follow each other without padding, as the picture's buffer has no room for
    // any. With an alignment of 8, a row of five pixels would take 64 bytes instead of 60.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    checkGLError("Set pixel pack alignment");
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, picture.getData());
    checkGLError("Get texture image content");
    glBindTexture(GL_TEXTURE_2D, 0);
    checkGLError("Unbind target frame buffer color texture");
    // The rows are still in OpenGL order, bottom first, and the colours are as rendered;
    // finishFloatReadback deals with both.
    return picture;
}

} // namespace Libraries::ViewerLibrary::View::Rendering
