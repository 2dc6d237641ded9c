#pragma once

#include <miravel/mview/VertexArrayObject.h>
#include <miravel/mview/VertexBufferObject.h>

#include <cstdint>
#include <vector>

namespace Libraries::ViewerLibrary::View::Basics {

/// Line segments between consecutive pairs of 3D points in one vertex
/// buffer, drawn as GL_LINES. The GL objects are made lazily with the
/// owning view's context current and released by `unprepareGL`, again with
/// it current. GUI thread; GL failures throw std::runtime_error.
class LineGeometry {
public:
    LineGeometry();
    /// Logs a warning when still prepared.
    ~LineGeometry();
    LineGeometry(const LineGeometry&) = delete;
    LineGeometry& operator=(const LineGeometry&) = delete;

    /// x y z per vertex; a trailing partial vertex is ignored. Grows the
    /// buffer when the points do not fit, else writes over its start.
    void setVertices(const std::vector<float>& coordinates);
    /// Draws the last uploaded vertices; nothing, not even a GL call, when
    /// there are none.
    void drawGL();
    /// One vertex at the origin until the first setVertices.
    void prepareGL();
    /// Deletes the GL objects; the next use prepares them again (without the
    /// old vertices).
    void unprepareGL();

    bool isPrepared() const { return m_prepared; }
    std::int64_t vertexCount() const { return m_vertexCount; }
    /// The size of the buffer's store in bytes.
    std::int64_t bufferSize() const { return m_vertexBuffer.getSize(); }

private:
    unsigned int m_attributeIndex = 0;
    MIRAVEL::mview::VertexArrayObject m_vertexArray;
    MIRAVEL::mview::VertexBufferObject m_vertexBuffer;
    bool m_prepared = false;
    std::int64_t m_vertexCount = 0;
};

} // namespace Libraries::ViewerLibrary::View::Basics
