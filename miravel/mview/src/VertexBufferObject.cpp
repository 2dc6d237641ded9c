/*
 * Owns the name of one OpenGL buffer and the target it is bound to. Uploads and updates bind it,
 * transfer the data and unbind it again; without a name they throw.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/VertexBufferObject.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {

VertexBufferObject::VertexBufferObject(unsigned int target)
    : m_target(target)
{
}

VertexBufferObject::~VertexBufferObject()
{
    release();
}

void VertexBufferObject::create()
{
    if (!glGenBuffers)
        throw std::runtime_error("VertexBufferObject: Required OpenGL extensions not available");
    clearGLError("VertexBufferObject::create");
    glGenBuffers(1, &m_id);
    checkGLError("Create VBO");
}

void VertexBufferObject::requireName() const
{
    if (m_id == 0)
        throw std::runtime_error("Cannot bind an uninitialized VBO");
}

void VertexBufferObject::bind()
{
    requireName();
    clearGLError("VertexBufferObject::bind");
    glBindBuffer(m_target, m_id);
    checkGLError("Bind VBO");
}

void VertexBufferObject::unbind()
{
    // The element buffer binding is part of the bound vertex array, so clearing it would take the
    // indices away from that array.
    if (m_target != GL_ELEMENT_ARRAY_BUFFER)
        glBindBuffer(m_target, 0);
}

void VertexBufferObject::upload(std::int64_t bytes, const void* data, unsigned int usage)
{
    requireName();
    bind();
    glBufferData(m_target, static_cast<GLsizeiptr>(bytes), data, usage);
    checkGLError("Upload VBO data");
    unbind();
    // Remembers the size of the storage, by which update decides whether new data fits.
    m_size = bytes;
}

void VertexBufferObject::update(std::int64_t bytes, const void* data)
{
    requireName();
    bind();
    // With 100 bytes stored, an update of 120 allocates new storage, while one of 40 overwrites
    // the first 40 bytes and leaves the rest and m_size as they are.
    if (bytes > m_size) {
        glBufferData(m_target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        checkGLError("Upload VBO data");
        m_size = bytes;
    } else {
        glBufferSubData(m_target, 0, static_cast<GLsizeiptr>(bytes), data);
        checkGLError("Update VBO data");
    }
    unbind();
}

void VertexBufferObject::setAttribPointer(unsigned int index, int components, unsigned int type,
    bool normalized, int stride, std::int64_t offset)
{
    requireName();
    bind();
    // With a buffer bound, GL reads the pointer argument as a byte offset into it.
    glVertexAttribPointer(index, components, type, normalized ? GL_TRUE : GL_FALSE, stride,
        reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset)));
    checkGLError("Set vertex attribute pointer");
    unbind();
}

void VertexBufferObject::release() noexcept
{
    if (m_id != 0)
        glDeleteBuffers(1, &m_id);
    m_id = 0;
}

} // namespace MIRAVEL::mview
