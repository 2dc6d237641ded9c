#pragma once

#include <cstdint>

namespace MIRAVEL::mview {

/// Owner of one GL buffer name on a fixed binding target, with the byte size
/// of its data store. The store only grows through `update`. Throws
/// std::runtime_error; `release` and the destructor never throw.
class VertexBufferObject {
public:
    /// `target`: usually GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    explicit VertexBufferObject(unsigned int target);
    ~VertexBufferObject();
    VertexBufferObject(const VertexBufferObject&) = delete;
    VertexBufferObject& operator=(const VertexBufferObject&) = delete;

    void create();
    void bind();
    /// Binds 0, except for an element-array buffer, whose binding belongs to
    /// the bound vertex array.
    void unbind();
    /// A new data store of `bytes` from `data` (may be null).
    void upload(std::int64_t bytes, const void* data, unsigned int usage);
    /// Replaces the contents; grows the store (GL_DYNAMIC_DRAW) when they do
    /// not fit, keeps it otherwise.
    void update(std::int64_t bytes, const void* data);
    void setAttribPointer(unsigned int index, int components, unsigned int type, bool normalized,
        int stride, std::int64_t offset);
    void release() noexcept;

    unsigned int getId() const { return m_id; }
    unsigned int getTarget() const { return m_target; }
    std::int64_t getSize() const { return m_size; }

private:
    void requireName() const;

    unsigned int m_target;
    unsigned int m_id = 0;
    std::int64_t m_size = 0;
};

} // namespace MIRAVEL::mview
