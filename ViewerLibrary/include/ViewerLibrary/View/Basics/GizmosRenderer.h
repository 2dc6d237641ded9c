#pragma once

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <array>
#include <memory>

namespace MIRAVEL::mview {
class TriangleMeshObject;
}

namespace Libraries::ViewerLibrary::View::Basics {

/// The edit view's manipulation handles: arrows along an axis and rings
/// about one with a cone showing the turning direction, in one flat colour
/// each. Program and meshes are made by the first beginDrawGL and released
/// by unprepareGL, both with the view's context current. GUI thread;
/// throws std::runtime_error.
class GizmosRenderer {
public:
    using Color = std::array<float, 4>;
    static const char* const kVertexShaderSource;
    static const char* const kFragmentShaderSource;

    /// No GL call.
    GizmosRenderer();
    /// Logs a warning when still prepared.
    ~GizmosRenderer();
    GizmosRenderer(const GizmosRenderer&) = delete;
    GizmosRenderer& operator=(const GizmosRenderer&) = delete;

    /// Both matrices row by row.
    void beginDrawGL(const Matrix4x4f& modelView, const Matrix4x4f& projection);
    /// The arrow from `start` to `end`, `width` across its shaft.
    void drawArrow(const Vector3f& start, const Vector3f& end, float width, const Color& color);
    /// A ring of radius 0.992 * size about `axis` through the model-view
    /// origin, with its direction cone placed from the references.
    void drawRing(
        const Vector3f& axis, const Vector3f& u, const Vector3f& v, float size, const Color& color);
    void endDrawGL();
    void unprepareGL();

    bool isPrepared() const { return m_prepared; }
    MIRAVEL::mview::GLSLShaderProgram& program() { return m_program; }
    const MIRAVEL::mview::TriangleMeshObject& arrowMesh() const { return *m_arrow; }
    const MIRAVEL::mview::TriangleMeshObject& ringMesh() const { return *m_ring; }
    const MIRAVEL::mview::TriangleMeshObject& coneMesh() const { return *m_cone; }

private:
    void buildProgram();
    void drawMesh(MIRAVEL::mview::TriangleMeshObject& mesh, const Matrix4x4f& transform,
        const Color& color, const Vector3f& light);

    MIRAVEL::mview::GLSLShader m_vertexShader;
    MIRAVEL::mview::GLSLShader m_fragmentShader;
    MIRAVEL::mview::GLSLShaderProgram m_program;
    std::unique_ptr<MIRAVEL::mview::TriangleMeshObject> m_arrow;
    std::unique_ptr<MIRAVEL::mview::TriangleMeshObject> m_ring;
    std::unique_ptr<MIRAVEL::mview::TriangleMeshObject> m_cone;
    bool m_prepared = false;
};

/// Where drawRing puts the direction cone, in the ring's own frame (axis
/// +z) before its rotation to the axis: the unit direction w from the ring
/// centre and the cone's transform R1 * T(0.992 * size * w) * R2 * scale.
Matrix4x4f ringConeTransform(
    const Vector3f& axis, const Vector3f& u, const Vector3f& v, float size);

} // namespace Libraries::ViewerLibrary::View::Basics
