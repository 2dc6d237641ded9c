/*
 * Provides the shader and GL state for drawing lines in one plain colour; the vertices come from
 * elsewhere. beginDrawGL comes first, because the setters write to uniforms of the program it
 * binds. setCamera, setColor and setTransform may then be called between draws, and endDrawGL
 * unbinds the program.
 */
#include <ViewerLibrary/View/Basics/LineRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include "MatrixUniforms.h"

#include <miravel/mview/Camera.h>

#include <GL/glew.h>

#include <QColor>

#include <string>

namespace Libraries::ViewerLibrary::View::Basics {

// The fixed location means that line vertices must arrive on attribute index 0.
const char* const LineRenderer::kVertexShaderSource
    = "#version 330\nlayout(location=0) in vec3 in_vertex;uniform mat4 modelview;\nuniform mat4 "
      "projection;\nuniform mat4 transform;\nvoid main()\n{\n  gl_Position = projection * "
      "modelview * transform * vec4(in_vertex,1.0);\n}";

const char* const LineRenderer::kFragmentShaderSource
    = "#version 330\nuniform vec4 color;\nout vec4 FragColor;\nvoid main()\n{\n  FragColor = "
      "color;\n}";

LineRenderer::LineRenderer()
    : m_vertexShader(GL_VERTEX_SHADER)
    , m_fragmentShader(GL_FRAGMENT_SHADER)
{
}

void LineRenderer::beginDrawGL()
{
    // The shader id doubles as the built flag, so the sources are compiled only while no shader
    // exists yet.
    if (m_vertexShader.getId() == 0) {
        m_vertexShader.setSource(kVertexShaderSource);
        m_fragmentShader.setSource(kFragmentShaderSource);
        std::string log;
        m_vertexShader.compile(log);
        m_fragmentShader.compile(log);
        m_program.setVertexShader(&m_vertexShader);
        m_program.setFragmentShader(&m_fragmentShader);
    }
    m_program.use();
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Line smoothing works by lowering alpha at the edges, which shows only with blending on. It
    // also lets the alpha given to setColor make lines translucent.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Figures drawn on top of each other (an object's box on the scene's)
    // must all show; the frame's passes leave the depth function unset when
    // they draw nothing.
    glDepthFunc(GL_LEQUAL);
}

void LineRenderer::setCamera(const MIRAVEL::mview::CameraBase& camera)
{
    const MIRAVEL::mview::CameraMatrix projection = camera.getProjectionMatrix(false, 0);
    const MIRAVEL::mview::CameraMatrix view = camera.getViewMatrix(false, 0);
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("projection"), projection.data(), kTranspose);
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("modelview"), view.data(), kTranspose);
    // Setting the camera discards the current transform, so setTransform has to come after
    // setCamera.
    resetTransform();
}

void LineRenderer::setColor(const QColor& color)
{
    // QColor gives channels from 0 to 1 here, as the shader expects: opaque red becomes (1, 0, 0,
    // 1).
    const float rgba[4] = { static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
        static_cast<float>(color.blueF()), static_cast<float>(color.alphaF()) };
    m_program.setUniform4f(m_program.getUniformLocation("color"), rgba);
}

void LineRenderer::setTransform(const Matrix4x4f& transform)
{
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("transform"), transform.data(), kTranspose);
}

void LineRenderer::resetTransform()
{
    setTransform(identity4x4());
}

void LineRenderer::endDrawGL()
{
    m_program.unbind();
    glDisable(GL_BLEND);
}

} // namespace Libraries::ViewerLibrary::View::Basics
