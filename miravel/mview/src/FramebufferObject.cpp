/*
 * Owns GL framebuffer and renderbuffer names: the constructors generate them and the destructors
 * delete them, so a current GL context is needed at both ends. Each attach call puts its GL call
 * between guardedBind() and guardedUnbind(), which share m_savedBinding, so the caller's draw
 * binding is put back. bind() and disable() change the binding and save nothing.
 */
#include <miravel/mview/FramebufferObject.h>

#include <GL/glew.h>

#include <iostream>
#include <stdexcept>

namespace MIRAVEL::mview {

// The core framebuffer calls stand for the EXT entry points: every core
// context has them, with the same meaning.

FramebufferObject::FramebufferObject()
{
    glGenFramebuffers(1, &m_id);
    // The first bind makes the name a framebuffer object.
    guardedBind();
    guardedUnbind();
}

FramebufferObject::~FramebufferObject()
{
    if (m_id != 0)
        glDeleteFramebuffers(1, &m_id);
}

void FramebufferObject::bind(unsigned int target)
{
    glBindFramebuffer(target, m_id);
}

void FramebufferObject::disable(unsigned int target)
{
    glBindFramebuffer(target, 0);
}

void FramebufferObject::guardedBind()
{
    if (m_id == 0)
        throw std::runtime_error("Cannot bind unitialized FBO");
    // There is one slot for the previous name, so the pair must not nest: an inner call would save
    // this object's own name, and neither unbind would then go back to the caller's framebuffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_savedBinding);
    if (static_cast<GLuint>(m_savedBinding) != m_id)
        glBindFramebuffer(GL_FRAMEBUFFER, m_id);
}

void FramebufferObject::guardedUnbind()
{
    // Equal names mean the object was already bound before guardedBind(), so it stays bound.
    if (static_cast<GLuint>(m_savedBinding) != m_id)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_savedBinding));
}

void FramebufferObject::attachTexture(unsigned int textureTarget, unsigned int texture,
    unsigned int attachment, int level, int zSlice)
{
    guardedBind();
    // zSlice matters only for 3D textures, whose attachment is one slice; every target besides 1D
    // and 3D, cube map faces included, takes the 2D call.
    if (textureTarget == GL_TEXTURE_1D)
        glFramebufferTexture1D(GL_FRAMEBUFFER, attachment, textureTarget, texture, level);
    else if (textureTarget == GL_TEXTURE_3D)
        glFramebufferTexture3D(GL_FRAMEBUFFER, attachment, textureTarget, texture, level, zSlice);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textureTarget, texture, level);
    guardedUnbind();
}

// textureTargets and textures need count entries, while the other three arrays may be null.
// Without attachments, texture i goes to colour attachment i, so the third one lands on
// GL_COLOR_ATTACHMENT2.
void FramebufferObject::attachTextures(int count, const unsigned int* textureTargets,
    const unsigned int* textures, const unsigned int* attachments, const int* levels,
    const int* zSlices)
{
    for (int i = 0; i < count; ++i)
        attachTexture(textureTargets[i], textures[i],
            attachments ? attachments[i] : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
            levels ? levels[i] : 0, zSlices ? zSlices[i] : 0);
}

void FramebufferObject::attachRenderbuffer(unsigned int renderbuffer, unsigned int attachment)
{
    guardedBind();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    guardedUnbind();
}

void FramebufferObject::attachRenderbuffers(
    int count, const unsigned int* renderbuffers, const unsigned int* attachments)
{
    for (int i = 0; i < count; ++i)
        attachRenderbuffer(renderbuffers[i],
            attachments ? attachments[i] : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
}

Renderbuffer::Renderbuffer()
{
    glGenRenderbuffers(1, &m_id);
}

Renderbuffer::~Renderbuffer()
{
    if (m_id != 0)
        glDeleteRenderbuffers(1, &m_id);
}

void Renderbuffer::setStorage(unsigned int format, int width, int height, int samples)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximum);
    // A rejected size leaves the renderbuffer with the storage it had; the caller learns of it
    // only from the error stream.
    if (width > maximum || height > maximum) {
        std::cerr << "Renderbuffer::Renderbuffer() ERROR:\n\t"
                  << "Size too big (" << width << ", " << height << ")\n";
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    if (static_cast<GLuint>(previous) != m_id)
        glBindRenderbuffer(GL_RENDERBUFFER, m_id);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    if (static_cast<GLuint>(previous) != m_id)
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
}

} // namespace MIRAVEL::mview
