/*
 * Ties a vertex buffer and an element buffer together in a vertex array that is built at the first
 * bind, and again when the current context differs or the name is no longer valid. Both buffers
 * need GL names by then, or binding them throws.
 */
#include "OffscreenContext.h"

#include <miravel/mview/GLError.h>
#include <miravel/mview/VertexArrayBinding.h>
#include <miravel/mview/VertexBufferObject.h>

#include <GL/glew.h>

#include <cstdint>

namespace MIRAVEL::mview {

namespace {

// 44 bytes, the interleaved vertex that TriangleMeshObject uploads.
constexpr GLsizei kStride = 11 * sizeof(float);

struct Attribute {
    GLuint location;
    GLint components;
    std::uintptr_t offset;
    const char* failure;
};

constexpr Attribute kAttributes[] = {
    { 0, 3, 0, "Set vertex attribute pointer" },
    { 1, 3, 12, "Set normal vertex attribute pointer" },
    { 2, 3, 24, "Set tangent vertex attribute pointer" },
    { 3, 2, 36, "Set texcoord vertex attribute pointer" },
};

} // namespace

VertexArrayBinding::VertexArrayBinding(VertexBufferObject& vertices, VertexBufferObject& elements)
    : m_vertices(vertices)
    , m_elements(elements)
{
}

void VertexArrayBinding::bind()
{
    // A name alone does not tell the context: a second context numbers its
    // own vertex arrays from 1 as well.
    const void* context = OffscreenContext::currentContextIdentity();
    if (!m_created || context != m_context || !m_vertexArray.isValid())
        create();
    m_vertexArray.bind();
}

void VertexArrayBinding::create()
{
    // A name made under another context may denote a different vertex array in this one, so it is
    // not deleted here.
    if (m_context == OffscreenContext::currentContextIdentity())
        m_vertexArray.release();
    else
        m_vertexArray.forget();
    m_created = false;
    m_vertexArray.create();
    m_vertexArray.bind();
    for (const Attribute& attribute : kAttributes)
        m_vertexArray.enableVertexAttribArray(attribute.location);
    // glVertexAttribPointer records the buffer bound at the time of the call, so the vertex buffer
    // has to be bound first.
    m_vertices.bind();
    for (const Attribute& attribute : kAttributes) {
        glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE, kStride,
            reinterpret_cast<const void*>(attribute.offset));
        checkGLError(attribute.failure);
    }
    // Bound while the vertex array is, which thereby remembers it for indexed draws.
    m_elements.bind();
    m_vertexArray.unbind();
    m_vertices.unbind();
    m_context = OffscreenContext::currentContextIdentity();
    m_created = true;
}

void VertexArrayBinding::unbind()
{
    m_vertexArray.unbind();
}

void VertexArrayBinding::release() noexcept
{
    if (m_created && m_context == OffscreenContext::currentContextIdentity())
        m_vertexArray.release();
    else
        m_vertexArray.forget();
    m_created = false;
    m_context = nullptr;
}

} // namespace MIRAVEL::mview
