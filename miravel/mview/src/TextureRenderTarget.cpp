/*
 * Owns an offscreen OpenGL target made of one colour texture and a depth attachment, which is
 * either a texture or a renderbuffer. create allocates the images, attaches them and asks the
 * driver whether the result is complete; a failure on the way releases everything and is passed on
 * to the caller. bind and unbind then switch drawing to and from the target. The calls need a
 * current OpenGL context, and so does the destructor when textures are left to delete.
 */
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/FramebufferObject.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/TextureRenderTarget.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {

TextureRenderTarget::~TextureRenderTarget()
{
    releaseAll();
}

// Handles are zeroed after deletion, so a second call, such as the destructor's after a failed
// create, does nothing more.
void TextureRenderTarget::releaseAll()
{
    if (m_colorTexture != 0)
        glDeleteTextures(1, &m_colorTexture);
    m_colorTexture = 0;
    if (m_depthTexture != 0)
        glDeleteTextures(1, &m_depthTexture);
    m_depthTexture = 0;
    m_framebuffer.reset();
    m_depthRenderbuffer.reset();
}

void TextureRenderTarget::create(
    int width, int height, unsigned int colorFormat, int stencil, bool depthAsTexture, int samples)
{
    clearGLError("TextureRenderTarget::create");
    m_width = width;
    m_height = height;
    m_colorFormat = colorFormat;
    m_stencil = stencil;
    m_samples = samples;
    m_depthTexture = 0;
    // A nonzero sample count selects the multisample target. The same value must be used for
    // binding and attaching, since a texture keeps the target it was first bound to.
    m_textureTarget = samples != 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    try {
        m_framebuffer = std::make_shared<FramebufferObject>();
        // With stencil the two share one packed 32-bit format, so a single image can serve both
        // attachments.
        m_depthFormat = stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;

        // A depth texture can be sampled by later passes; a renderbuffer can be drawn into but not
        // sampled.
        if (depthAsTexture) {
            glGenTextures(1, &m_depthTexture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(m_textureTarget, m_depthTexture);
            checkGLError("glBindTexture");
            if (samples != 0) {
                glTexImage2DMultisample(
                    m_textureTarget, samples, m_depthFormat, width, height, GL_FALSE);
            } else {
                // A depth format with stencil takes its own pixel format and type.
                glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(m_depthFormat), width, height, 0,
                    stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
                    stencil ? GL_UNSIGNED_INT_24_8 : GL_FLOAT, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                checkGLError("glTexParameteri");
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                checkGLError("glTexParameteri");
            }
        } else {
            // The renderbuffer takes the target's samples: a single-sampled
            // depth beside multisampled colour would never be complete.
            m_depthRenderbuffer = std::make_shared<Renderbuffer>();
            m_depthRenderbuffer->setStorage(m_depthFormat, width, height, samples);
        }

        // Null data below reserves storage without uploading, and the contents stay undefined
        // until something is drawn or cleared.
        glGenTextures(1, &m_colorTexture);
        checkGLError("Create texture");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(m_textureTarget, m_colorTexture);
        checkGLError("Bind texture");
        // Filter and wrap settings appear in the single-sample branch alone, because OpenGL
        // rejects sampler parameters on multisample textures.
        if (samples != 0) {
            glTexImage2DMultisample(m_textureTarget, samples, colorFormat, width, height, GL_FALSE);
            checkGLError("glTexImage");
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colorFormat), width, height, 0,
                GL_RGBA, GL_FLOAT, nullptr);
            checkGLError("glTexImage");
            // The default minifying filter expects mipmaps. With just level 0 present, the texture
            // would count as incomplete when sampled.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            checkGLError("glTexParameteri");
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            checkGLError("glTexParameteri");
        }
        glBindTexture(m_textureTarget, 0);

        m_framebuffer->bind(GL_FRAMEBUFFER);
        m_framebuffer->attachTexture(m_textureTarget, m_colorTexture, GL_COLOR_ATTACHMENT0, 0, 0);
        if (depthAsTexture) {
            m_framebuffer->attachTexture(
                m_textureTarget, m_depthTexture, GL_DEPTH_ATTACHMENT, 0, 0);
            // The stencil part lives in the same depth-stencil texture.
            if (stencil)
                m_framebuffer->attachTexture(
                    m_textureTarget, m_depthTexture, GL_STENCIL_ATTACHMENT, 0, 0);
        } else {
            m_framebuffer->attachRenderbuffer(m_depthRenderbuffer->getId(), GL_DEPTH_ATTACHMENT);
            if (stencil)
                m_framebuffer->attachRenderbuffer(
                    m_depthRenderbuffer->getId(), GL_STENCIL_ATTACHMENT);
        }
        // A target the driver refuses must not be handed to the bake as if
        // it could be drawn into.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        FramebufferObject::disable(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error(std::string("Framebuffer attachement incomplete: ")
                + framebufferStatusText(status));
    } catch (...) {
        // Reached for failed GL checks and for an incomplete framebuffer alike. Unbinding first
        // means the attachments are not deleted while the target is still current.
        FramebufferObject::disable(GL_FRAMEBUFFER);
        releaseAll();
        throw;
    }
}

// Needs a create that succeeded, since m_framebuffer is empty before it and after releaseAll. The
// stored width and height are not applied here.
void TextureRenderTarget::bind()
{
    m_framebuffer->bind(GL_FRAMEBUFFER);
}

// Uses no member, so it does not depend on create having run.
void TextureRenderTarget::unbind()
{
    FramebufferObject::disable(GL_FRAMEBUFFER);
}

} // namespace MIRAVEL::mview
