/*
 * Owns a GL framebuffer with its colour textures and its depth texture or renderbuffer. create()
 * makes the framebuffer, after which the other create methods allocate storage and attach it; each
 * frees what it replaces. Size, sample count and texture target are shared by all attachments, so
 * separate calls must agree on them. bind() saves the caller's framebuffer and draw buffers in
 * members for unbind(), so the two calls go in pairs and do not nest on one object.
 */
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLError.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

/// Binds the framebuffer for the work of one operation and rebinds the
/// caller's framebuffer afterwards, also when the work throws.
class Framebuffer::ScopedBinding {
public:
    explicit ScopedBinding(GLuint id)
        : m_id(id)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        m_previous = static_cast<GLuint>(previous);
        // Nothing is bound when the framebuffer is already current, and the destructor makes the
        // same test, so nested use costs no extra GL calls.
        if (m_previous != m_id)
            glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    }
    ~ScopedBinding()
    {
        if (m_previous != m_id)
            glBindFramebuffer(GL_FRAMEBUFFER, m_previous);
    }
    // A copy would restore the previous binding a second time, at a later and wrong moment.
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
    GLuint m_id;
    GLuint m_previous = 0;
};

// Deletes GL objects, so the context that owns them must be current here.
Framebuffer::~Framebuffer()
{
    release();
}

// A width of 0 means "keep the present size"; the height is then ignored as well.
void Framebuffer::storeSize(Size size)
{
    if (size.first != 0) {
        m_width = size.first;
        m_height = size.second;
    }
}

// `index` is the position in the list given to createColorTextures(), not the attachment number:
// for attachments { 0, 2 }, index 1 is the texture on attachment 2. Out of range gives 0, GL's
// name for no texture.
unsigned int Framebuffer::getColorTexture(std::size_t index) const
{
    return index < m_colorTextures.size() ? m_colorTextures[index] : 0;
}

void Framebuffer::create(Size size, unsigned int colorFormat, bool stencil, bool depthAsTexture,
    int samples, const std::vector<int>& attachments)
{
    // An existing framebuffer is left as it is, whatever the arguments; call release() first to
    // create it anew.
    if (m_id != 0)
        return;
    clearGLError("Framebuffer::create");
    glGenFramebuffers(1, &m_id);
    checkGLError("Generate framebuffer");
    m_samples = samples;
    // With a width of 0 only the bare framebuffer is made, for callers that attach their own
    // textures afterwards.
    if (size.first == 0)
        return;
    createColorTextures(attachments, size, { colorFormat }, samples);
    if (depthAsTexture)
        createDepthTexture(size, stencil, samples);
    else
        createDepthRenderbuffer(size, stencil);
}

// Makes one texture per entry of `attachments` and attaches each to its own colour attachment
// point. The framebuffer must exist already. The earlier textures of this object are deleted, and
// the record of attachments starts afresh.
void Framebuffer::createColorTextures(const std::vector<int>& attachments, Size size,
    const std::vector<unsigned int>& formats, int samples)
{
    m_attachments.clear();
    for (GLuint& texture : m_colorTextures)
        if (texture != 0)
            glDeleteTextures(1, &texture);
    m_colorTextures.assign(attachments.size(), 0);
    m_samples = samples;
    m_textureTarget = samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    storeSize(size);

    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const int attachment = attachments[i];
        clearGLError("Framebuffer::createColorTextures");
        glGenTextures(1, &m_colorTextures[i]);
        checkGLError("Create texture for framebuffer");
        glBindTexture(m_textureTarget, m_colorTextures[i]);
        checkGLError("Bind texture for framebuffer");
        GLenum format = GL_RGBA32F;
        // One format per attachment applies only when the counts match; otherwise the first serves
        // for all. Three attachments with two formats all get formats[0], and an empty list gives
        // GL_RGBA32F.
        if (!formats.empty())
            format = formats.size() == attachments.size() ? formats[i] : formats[0];
        if (samples > 0) {
            glTexImage2DMultisample(
                GL_TEXTURE_2D_MULTISAMPLE, samples, format, m_width, m_height, GL_FALSE);
            checkGLError("Cannot create multisample image for framebuffer color attachement");
        } else {
            // The null pointer allocates storage without filling it, so the content is undefined
            // until it is cleared or drawn.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), m_width, m_height, 0,
                GL_RGBA, GL_FLOAT, nullptr);
            checkGLError("Clear texture for framebuffer color attachement");
            // The default minifying filter expects mipmaps, and without them the texture would be
            // incomplete for sampling. Multisample textures accept no such parameters, so this
            // stays in the single-sample branch.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            checkGLError("Set texture parameters for framebuffer color attachement");
        }
        ScopedBinding binding(m_id);
        clearGLError("Framebuffer::createColorTextures");
        glFramebufferTexture2D(GL_FRAMEBUFFER,
            GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment), m_textureTarget,
            m_colorTextures[i], 0);
        checkGLError("Attach color texture to framebuffer");
        m_attachments.insert(attachment);
    }
}

// Replaces all colour textures, not just the one on attachment 0, because createColorTextures()
// deletes the old set.
void Framebuffer::createColorTexture(Size size, unsigned int format, int samples)
{
    createColorTextures({ 0 }, size, { format }, samples);
}

// Makes a depth texture that shaders can sample, unlike the renderbuffer variant. It leaves
// texture unit 0 active with the new texture bound.
void Framebuffer::createDepthTexture(Size size, bool stencil, int samples)
{
    if (m_depthTexture != 0)
        glDeleteTextures(1, &m_depthTexture);
    m_depthTexture = 0;
    storeSize(size);
    m_samples = samples;
    m_textureTarget = samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;

    clearGLError("Framebuffer::createDepthTexture");
    glGenTextures(1, &m_depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(m_textureTarget, m_depthTexture);
    const GLenum format = stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT32F;
    if (samples > 0) {
        glTexImage2DMultisample(
            GL_TEXTURE_2D_MULTISAMPLE, samples, format, m_width, m_height, GL_FALSE);
        checkGLError("Cannot create multisample image for framebuffer depth attachement");
    } else {
        // GL rejects a pixel format that does not suit the internal format even when no data is
        // passed, so the packed depth and stencil format needs its own format and type.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), m_width, m_height, 0,
            stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
            stencil ? GL_UNSIGNED_INT_24_8 : GL_FLOAT, nullptr);
        checkGLError("Clear texture for framebuffer depth attachement");
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        checkGLError("Set texture parameters for framebuffer color attachement");
    }
    ScopedBinding binding(m_id);
    clearGLError("Framebuffer::createDepthTexture");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_textureTarget, m_depthTexture, 0);
    checkGLError("Attach depth texture to framebuffer");
    // The packed texture holds both parts, so the same name is attached a second time for stencil.
    if (stencil) {
        glFramebufferTexture2D(
            GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, m_textureTarget, m_depthTexture, 0);
        checkGLError("Attach stencil texture to framebuffer");
    }
}

void Framebuffer::createDepthRenderbuffer(Size size, bool stencil)
{
    if (m_depthRenderbuffer != 0)
        glDeleteRenderbuffers(1, &m_depthRenderbuffer);
    m_depthRenderbuffer = 0;
    storeSize(size);

    GLint previous = 0;
    // Asked after the old buffer is deleted: deleting a bound renderbuffer resets the binding to
    // 0, so a dead name is never bound again below.
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    clearGLError("Framebuffer::createDepthRenderbuffer");
    glGenRenderbuffers(1, &m_depthRenderbuffer);
    checkGLError("Create depth buffer for framebuffer");
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthRenderbuffer);
    checkGLError("Bind depth buffer");
    glRenderbufferStorage(
        GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT32F, m_width, m_height);
    checkGLError("Create depth buffer storage");
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));

    ScopedBinding binding(m_id);
    clearGLError("Framebuffer::createDepthRenderbuffer");
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
    checkGLError("Attach depth buffer to framebuffer");
    if (stencil) {
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer);
        checkGLError("Attach stencil buffer to framebuffer");
    }
}

// Attaches a texture owned by the caller. It is not entered in m_colorTextures, so release() does
// not delete it and getColorTexture() does not return it. The attachment is recorded so that
// bind() draws to it.
void Framebuffer::attachColorTexture(
    unsigned int texture, unsigned int target, int level, int attachment)
{
    ScopedBinding binding(m_id);
    clearGLError("Framebuffer::attachColorTexture");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment),
        target, texture, level);
    checkGLError("Attach color texture to framebuffer");
    m_textureTarget = target;
    m_attachments.insert(attachment);
}

void Framebuffer::clearColorBuffer(int attachment, float red, float green, float blue, float alpha)
{
    ScopedBinding binding(m_id);
    clearGLError("Framebuffer::clearColorBuffer");
    // The draw buffer choice belongs to the framebuffer and outlasts this call; bind() sets the
    // full list again.
    glDrawBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment));
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    checkGLError("Clear framebuffer color buffer");
}

// Makes this framebuffer current and directs drawing to all recorded attachments.
void Framebuffer::bind(unsigned int target)
{
    clearGLError("Framebuffer::bind");
    // The draw buffers are state of the framebuffer still bound, so they must be read before
    // glBindFramebuffer below. At most as many are saved as there are attachments here or slots in
    // the array.
    for (std::size_t i = 0; i < m_attachments.size() && i < m_savedDrawBuffers.size(); ++i) {
        GLint buffer = 0;
        glGetIntegerv(GL_DRAW_BUFFER0 + static_cast<GLenum>(i), &buffer);
        m_savedDrawBuffers[i] = static_cast<GLenum>(buffer);
    }
    checkGLError("Cannot query draw buffers");
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    checkGLError("Cannot query framebuffer binding");
    m_savedBinding = static_cast<GLuint>(binding);
    clearGLError("Framebuffer::bind");
    glBindFramebuffer(target, m_id);
    checkGLError("Cannot bind framebuffer");
    std::vector<GLenum> buffers;
    // Shader output i goes to entry i of this list, not to attachment i: with 0 and 2 held in that
    // order, output 1 writes attachment 2.
    for (int attachment : m_attachments)
        buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment));
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    checkGLError("Cannot set drawbuffer");
    m_boundTarget = target;
}

void Framebuffer::unbind()
{
    // The old framebuffer has to come back first, because glDrawBuffers changes whichever one is
    // bound.
    glBindFramebuffer(m_boundTarget, m_savedBinding);
    glDrawBuffers(m_restoredDrawBufferCount, m_savedDrawBuffers.data());
}

unsigned int Framebuffer::checkStatus()
{
    GLenum status = 0;
    {
        ScopedBinding binding(m_id);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    checkGLError("Check framebuffer status");
    // The text is set only for an incomplete framebuffer, so read it together with the returned
    // status.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        m_statusText = framebufferStatusText(status);
    return status;
}

bool Framebuffer::isComplete()
{
    return checkStatus() == GL_FRAMEBUFFER_COMPLETE;
}

// Deletes every GL object held here and sets its name to 0, so a second call does nothing more and
// create() can start over. Textures given to attachColorTexture() stay with their owner, and the
// stored size is kept.
void Framebuffer::release()
{
    for (GLuint& texture : m_colorTextures) {
        if (texture != 0)
            glDeleteTextures(1, &texture);
        texture = 0;
    }
    if (m_depthTexture != 0)
        glDeleteTextures(1, &m_depthTexture);
    m_depthTexture = 0;
    if (m_depthRenderbuffer != 0)
        glDeleteRenderbuffers(1, &m_depthRenderbuffer);
    m_depthRenderbuffer = 0;
    if (m_id != 0)
        glDeleteFramebuffers(1, &m_id);
    m_id = 0;
    m_attachments.clear();
    m_savedDrawBuffers.fill(0);
}

// Returns string literals, which the caller must not free. A status of 0, which GL gives when the
// check itself fails, ends in the default text.
const char* framebufferStatusText(unsigned int status)
{
    switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED:
        return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT ";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT ";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "GL_FRAMEBUFFER_UNSUPPORTED ";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default:
        return "(Unknown Framebuffer status)";
    }
}

} // namespace MIRAVEL::mview
