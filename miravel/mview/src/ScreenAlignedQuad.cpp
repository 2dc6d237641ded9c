#include <miravel/mview/GLError.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

namespace {

// One triangle twice the viewport's size: the viewport is its lower-left
// quarter, so the texture coordinate runs 0..1 across it.
const float kPositions[6] = { -1.0f, -1.0f, -1.0f, 3.0f, 3.0f, -1.0f };
const float kTexCoords[6] = { 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f };

} // namespace

ScreenAlignedQuad::ScreenAlignedQuad()
    : m_positions(GL_ARRAY_BUFFER)
    , m_texCoords(GL_ARRAY_BUFFER)
{
    // The members' destructors release what was made when a step throws.
    m_positions.create();
    m_positions.upload(sizeof kPositions, kPositions, GL_STATIC_DRAW);
    m_texCoords.create();
    m_texCoords.upload(sizeof kTexCoords, kTexCoords, GL_STATIC_DRAW);
    m_vertexArray.create();
    m_vertexArray.bind();
    m_vertexArray.enableVertexAttribArray(kPositionAttribute);
    m_positions.setAttribPointer(kPositionAttribute, 2, GL_FLOAT, false, 0, 0);
    m_vertexArray.enableVertexAttribArray(kTexCoordAttribute);
    m_texCoords.setAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, false, 0, 0);
    m_vertexArray.unbind();
}

ScreenAlignedQuad::~ScreenAlignedQuad()
{
    m_positions.release();
    m_texCoords.release();
    m_vertexArray.release();
}

void ScreenAlignedQuad::drawGL()
{
    clearGLError("Before ScreenAlignedQuad::drawGL()");
    m_vertexArray.bind();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    checkGLError("draw arrays");
    m_vertexArray.unbind();
}

} // namespace MIRAVEL::mview
