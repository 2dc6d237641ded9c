/*
 * Owns the name of one OpenGL vertex array, where 0 means none; binding or enabling attributes
 * without a name throws.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/VertexArrayObject.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {

VertexArrayObject::~VertexArrayObject()
{
    release();
}

void VertexArrayObject::create()
{
    // GLEW leaves the function pointer null when the function was not loaded, and calling it would
    // crash.
    if (!glGenVertexArrays)
        throw std::runtime_error("VertexArrayObject: Required OpenGL extensions not available");
    clearGLError("VertexArrayObject::create");
    glGenVertexArrays(1, &m_id);
    checkGLError("Create VAO");
    // A generated name becomes a vertex array only when first bound; until then glIsVertexArray,
    // and so isValid, would say no.
    glBindVertexArray(m_id);
    checkGLError("Create VAO - first bind");
    glBindVertexArray(0);
    checkGLError("Create VAO - first unbind");
}

void VertexArrayObject::bind()
{
    if (m_id == 0)
        throw std::runtime_error("Cannot bind an uninitialized VAO");
    clearGLError("VertexArrayObject::bind");
    glBindVertexArray(m_id);
    checkGLError("Bind VAO");
}

void VertexArrayObject::unbind()
{
    glBindVertexArray(0);
}

void VertexArrayObject::enableVertexAttribArray(unsigned int index)
{
    if (m_id == 0)
        throw std::runtime_error("Cannot enable vertex attribute array on an uninitialized VAO");
    clearGLError("VertexArrayObject::enableVertexAttribArray");
    glEnableVertexAttribArray(index);
    checkGLError("Enable Vertex Attrib Array");
}

void VertexArrayObject::release() noexcept
{
    // Resetting the name to 0 makes a second release, such as the destructor's, do nothing.
    if (m_id != 0)
        glDeleteVertexArrays(1, &m_id);
    m_id = 0;
}

bool VertexArrayObject::isValid() const
{
    return m_id != 0 && glIsVertexArray(m_id) == GL_TRUE;
}

} // namespace MIRAVEL::mview
