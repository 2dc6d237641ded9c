/*
 * Keeps line segments in a vertex buffer and draws them as GL_LINES, two vertices to a segment.
 * setVertices creates the GL objects when needed and fills the buffer; drawGL draws m_vertexCount
 * vertices with whatever program is bound.
 */
#include <ViewerLibrary/View/Basics/LineGeometry.h>

#include <miravel/mview/GLError.h>
#include <miravel/utils/Logger.h>

#include <GL/glew.h>

namespace Libraries::ViewerLibrary::View::Basics {

namespace {
constexpr std::int64_t kBytesPerVertex = 3 * sizeof(float);
}

LineGeometry::LineGeometry()
    : m_vertexBuffer(GL_ARRAY_BUFFER)
{
}

LineGeometry::~LineGeometry()
{
    if (m_prepared) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"D'tor of LineGeometry called without prior call to unprepareGL()";
    }
}

void LineGeometry::setVertices(const std::vector<float>& coordinates)
{
    prepareGL();
    // Incomplete trailing coordinates are dropped: 7 floats make 2 vertices, or 24 bytes.
    m_vertexCount = static_cast<std::int64_t>(coordinates.size() / 3);
    m_vertexBuffer.update(m_vertexCount * kBytesPerVertex, coordinates.data());
}

void LineGeometry::drawGL()
{
    if (m_vertexCount == 0)
        return;
    prepareGL();
    MIRAVEL::mview::clearGLError("LineGeometry::drawGL");
    m_vertexArray.bind();
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_vertexCount));
    MIRAVEL::mview::checkGLError("draw arrays");
    m_vertexArray.unbind();
}

void LineGeometry::prepareGL()
{
    if (m_prepared)
        return;
    const float origin[3] = { 0.0f, 0.0f, 0.0f };
    m_vertexBuffer.create();
    // Fills the buffer with one placeholder vertex, which m_vertexCount does not count.
    m_vertexBuffer.upload(kBytesPerVertex, origin, GL_STATIC_DRAW);
    m_vertexArray.create();
    m_vertexArray.bind();
    m_vertexArray.enableVertexAttribArray(m_attributeIndex);
    // The vertex array must be bound here, since it records the attribute layout. Stride 0 means
    // tightly packed.
    m_vertexBuffer.setAttribPointer(m_attributeIndex, 3, GL_FLOAT, false, 0, 0);
    m_vertexArray.unbind();
    m_prepared = true;
}

void LineGeometry::unprepareGL()
{
    if (!m_prepared)
        return;
    m_vertexBuffer.release();
    m_vertexArray.release();
    // Makes drawGL do nothing until setVertices supplies data again.
    m_vertexCount = 0;
    m_prepared = false;
}

} // namespace Libraries::ViewerLibrary::View::Basics
