#pragma once

#include <ViewerLibrary/View/Basics/LineGeometry.h>
#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

class QColor;

namespace MIRAVEL::mview {
class CameraBase;
}

namespace Libraries::ViewerLibrary::View::Basics {

/// Flat-coloured line figures over the scene with a fixed two-stage
/// program: beginDrawGL, setCamera, then per figure setColor, a transform,
/// the geometry's setVertices and drawGL, and endDrawGL. GUI thread with
/// the view's context current; throws std::runtime_error.
class LineRenderer {
public:
    static const char* const kVertexShaderSource;
    static const char* const kFragmentShaderSource;

    LineRenderer();

    /// Builds the program on first use; line smoothing and alpha blending on,
    /// depth function GL_LEQUAL.
    void beginDrawGL();
    /// Projection and view of the camera, identity transform.
    void setCamera(const MIRAVEL::mview::CameraBase& camera);
    void setColor(const QColor& color);
    /// Row by row, as the camera's matrices (uploaded untransposed).
    void setTransform(const Matrix4x4f& transform);
    void resetTransform();
    /// No program current, blending off; line smoothing stays on.
    void endDrawGL();

    LineGeometry& geometry() { return m_geometry; }
    MIRAVEL::mview::GLSLShaderProgram& program() { return m_program; }

private:
    MIRAVEL::mview::GLSLShader m_vertexShader;
    MIRAVEL::mview::GLSLShader m_fragmentShader;
    MIRAVEL::mview::GLSLShaderProgram m_program;
    LineGeometry m_geometry;
};

} // namespace Libraries::ViewerLibrary::View::Basics
