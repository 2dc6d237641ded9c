#pragma once

#include <miravel/mview/VertexArrayObject.h>

namespace MIRAVEL::mview {

class VertexBufferObject;

/// Joins a mesh's interleaved vertex buffer (position, normal, tangent,
/// texture coordinate: 11 floats per vertex at locations 0 to 3) with one
/// of its element buffers through a vertex array. Vertex arrays are not
/// shared between contexts, so `bind` makes a new one in a context that
/// did not make the current one. The buffers are not owned and must
/// outlive the binding.
class VertexArrayBinding {
public:
    VertexArrayBinding(VertexBufferObject& vertices, VertexBufferObject& elements);
    ~VertexArrayBinding() { release(); }
    VertexArrayBinding(const VertexArrayBinding&) = delete;
    VertexArrayBinding& operator=(const VertexArrayBinding&) = delete;

    /// Makes the vertex array when needed in the current context, then
    /// binds it. Throws std::runtime_error on a GL failure.
    void bind();
    void unbind();
    /// Deletes the vertex array when the current context made it; one of
    /// another context is left to that context.
    void release() noexcept;
    bool isCreated() const { return m_created; }
    unsigned int getVertexArrayId() const { return m_vertexArray.getId(); }

private:
    void create();

    bool m_created = false;
    VertexArrayObject m_vertexArray;
    VertexBufferObject& m_vertices;
    VertexBufferObject& m_elements;
    const void* m_context = nullptr;
};

} // namespace MIRAVEL::mview
