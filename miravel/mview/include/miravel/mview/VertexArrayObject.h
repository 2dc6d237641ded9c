#pragma once

namespace MIRAVEL::mview {

/// Owner of one GL vertex-array name (0 = none). Vertex arrays are not
/// shared between contexts: create, bind and delete it on one context.
/// Throws std::runtime_error; `release` and the destructor never throw.
class VertexArrayObject {
public:
    VertexArrayObject() = default;
    ~VertexArrayObject();
    VertexArrayObject(const VertexArrayObject&) = delete;
    VertexArrayObject& operator=(const VertexArrayObject&) = delete;

    /// Generates the name and binds it once, which makes it a real object.
    void create();
    void bind();
    void unbind();
    void enableVertexAttribArray(unsigned int index);
    void release() noexcept;
    /// Drops the name without deleting it: for a vertex array of a context
    /// that is not current, which only that context can delete.
    void forget() noexcept { m_id = 0; }
    /// True when the name is non-zero and the current context knows it.
    bool isValid() const;
    unsigned int getId() const { return m_id; }

private:
    unsigned int m_id = 0;
};

} // namespace MIRAVEL::mview
