/*
 * Draws arrows, and rings that carry a cone, in flat colour from three meshes that are placed by a
 * transform for each draw. beginDrawGL builds the program and meshes on first use, binds the
 * program and sets the camera matrices; drawArrow and drawRing work out transforms and pass them
 * to drawMesh; endDrawGL unbinds. Drawing therefore belongs between beginDrawGL and endDrawGL.
 * m_prepared records whether the GL objects exist: unprepareGL clears it, and the next beginDrawGL
 * builds them again.
 */
#include <ViewerLibrary/View/Basics/GizmoMeshes.h>
#include <ViewerLibrary/View/Basics/GizmosRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>

#include "MatrixUniforms.h"

#include <miravel/mview/GLError.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <string>

namespace Libraries::ViewerLibrary::View::Basics {

const char* const GizmosRenderer::kVertexShaderSource
    = "#version 330\nin vec3 in_vertex;\nin vec3 in_normal;\nin vec3 in_tangent;\nin vec2 "
      "in_texcoord;\nout vec2 texcoord;\nout vec3 normal;\nuniform mat4 modelview;\nuniform mat4 "
      "projection;\nuniform mat4 transform;\n\nvoid main()\n{\n    mat4 M = "
      "projection*modelview*transform;\n    gl_Position = M*vec4(in_vertex,1.0);\n    texcoord = "
      "in_texcoord.xy;\n    normal = in_normal;\n}\n";

const char* const GizmosRenderer::kFragmentShaderSource
    = "#version 330\nin vec2 texcoord;\nin vec3 normal;\nout vec4 FragColor;\nuniform vec4 "
      "color;\nuniform vec3 light;\n\nvoid main()\n{\n    vec3 rgb = color.xyz;\n    FragColor = "
      "vec4(min(rgb,1.0),color.a);\n}\n";

namespace {

// Used both to build the arrow mesh and to scale it in drawArrow; the two must agree for arrows to
// end at their end point.
constexpr float kArrowLength = 100.0f;
// Shared by the ring mesh and ringConeTransform, which keeps the cone on the centre line of the
// tube.
constexpr float kRingRadius = 0.992f;
// In radians, about 293 degrees: how far round the ring the cone sits from its reference
// direction.
constexpr float kConeTurn = 5.1138148f;

} // namespace

GizmosRenderer::GizmosRenderer()
    : m_vertexShader(GL_VERTEX_SHADER)
    , m_fragmentShader(GL_FRAGMENT_SHADER)
    , m_arrow(std::make_unique<MIRAVEL::mview::TriangleMeshObject>())
    , m_ring(std::make_unique<MIRAVEL::mview::TriangleMeshObject>())
    , m_cone(std::make_unique<MIRAVEL::mview::TriangleMeshObject>())
{
}

GizmosRenderer::~GizmosRenderer()
{
    // This only warns; unprepareGL has to be called earlier, while the GL context is current.
    if (m_prepared) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"D'tor of GizmosRenderer called without prior call to unprepareGL()";
    }
}

void GizmosRenderer::buildProgram()
{
    m_vertexShader.setSource(kVertexShaderSource);
    m_fragmentShader.setSource(kFragmentShaderSource);
    m_program.setVertexShader(&m_vertexShader);
    m_program.setFragmentShader(&m_fragmentShader);
    std::string log;
    m_vertexShader.compile(log);
    m_fragmentShader.compile(log);
    // The names must be set before linking, as GL applies attribute bindings only at link time.
    m_program.setAttributeNames({ "in_vertex", "in_normal", "in_tangent", "in_texcoord" });
    m_program.link(log);
}

void GizmosRenderer::beginDrawGL(const Matrix4x4f& modelView, const Matrix4x4f& projection)
{
    // Drops older errors so that the check at the end reports only what happened in between.
    MIRAVEL::mview::clearGLError("GizmosRenderer::beginDrawGL");
    if (!m_prepared) {
        buildProgram();
        // A new mesh is marked for upload.
        m_arrow->setMesh(makeArrowMesh(kArrowLength, 1.0f));
        m_ring->setMesh(makeTorusMesh(0.016f, kRingRadius, 12, 48, false));
        m_cone->setMesh(makeConeMesh());
        for (auto* mesh : { m_arrow.get(), m_ring.get(), m_cone.get() })
            mesh->uploadGL();
        m_prepared = true;
    }
    // The program stays bound after this method, because drawMesh sets its uniforms and draws with
    // it.
    m_program.use();
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("modelview"), modelView.data(), kTranspose);
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("projection"), projection.data(), kTranspose);
    MIRAVEL::mview::checkGLError("Set uniforms for gizmos shader");
}

void GizmosRenderer::drawMesh(MIRAVEL::mview::TriangleMeshObject& mesh, const Matrix4x4f& transform,
    const Color& color, const Vector3f& light)
{
    m_program.setUniformMatrix4f(
        m_program.getUniformLocation("transform"), transform.data(), kTranspose);
    m_program.setUniform4f(m_program.getUniformLocation("color"), color.data());
    m_program.setUniform3f(m_program.getUniformLocation("light"), light.data());
    mesh.drawGL(true);
}

void GizmosRenderer::drawArrow(
    const Vector3f& start, const Vector3f& end, float width, const Color& color)
{
    Vector3f direction = end - start;
    // The length must be taken before rotationFromTo, which normalizes direction in place.
    const float length = ov::norm(direction);
    Vector3f zAxis { 0.0f, 0.0f, 1.0f };
    const Matrix4x4f rotation = rotationFromTo(zAxis, direction);
    // Transforms apply from right to left: scale along z, rotate, then move to start. From the
    // origin to (0, 0, 50) the z scale is 0.5, which brings the tip from 100 to 50. The mesh has
    // radius 1, so width becomes the shaft's radius.
    const Matrix4x4f transform = multiply4x4(multiply4x4(translation4x4(start), rotation),
        scale4x4(width, width, length / kArrowLength));
    drawMesh(*m_arrow, transform, color, { 0.0f, 0.0f, 1.0f });
}

Matrix4x4f ringConeTransform(const Vector3f& axis, const Vector3f& u, const Vector3f& v, float size)
{
    Vector3f zAxis { 0.0f, 0.0f, 1.0f };
    // A copy, since rotationFromTo normalizes its arguments; axis itself need not have unit
    // length.
    Vector3f ringAxis = axis;
    const Matrix4x4f ringRotation = rotationFromTo(zAxis, ringAxis);

    const Vector3f acrossU = ov::cross(axis, u);
    const Vector3f acrossV = ov::cross(axis, v);
    // Both candidates are perpendicular to the axis. Taking the longer one avoids a near-zero
    // vector when u or v is almost parallel to the axis.
    Vector3f reference = ov::norm(acrossU) > ov::norm(acrossV) ? acrossU : acrossV;
    reference.normalize();
    // The reference brought into the ring's frame, turned about its axis.
    const Matrix4x4f toRing
        = multiply4x4(rotation4x4({ 0.0f, 0.0f, 1.0f }, kConeTurn), transposed4x4(ringRotation));
    Vector3f w;
    // Only the rotation part is applied, as w is a direction. It ends up as a unit vector in the
    // ring's xy plane.
    for (std::size_t i = 0; i < 3; ++i)
        w[i] = toRing[4 * i] * reference[0] + toRing[4 * i + 1] * reference[1]
            + toRing[4 * i + 2] * reference[2];
    // For w = (1, 0, 0) this gives (0, 1, 0), so the cone points counter-clockwise as seen from
    // the ring's +z side.
    Vector3f tangent = ov::cross(Vector3f(-w), Vector3f { 0.0f, 0.0f, 1.0f });
    Vector3f coneAxis { 0.0f, 0.0f, 1.0f };
    const Matrix4x4f coneRotation = rotationFromTo(coneAxis, tangent);
    // The cone mesh is 6 high with a base radius of 2.52, so it comes out 0.15 size long and 0.063
    // size in radius.
    const float coneScale = size / 40.0f;
    // The cone is scaled and turned about its base centre before it is moved out to the ring; the
    // ring's own rotation comes last so that both share one frame.
    return multiply4x4(
        multiply4x4(
            multiply4x4(ringRotation, translation4x4(kRingRadius * size * w)), coneRotation),
        scale4x4(coneScale, coneScale, coneScale));
}

void GizmosRenderer::drawRing(
    const Vector3f& axis, const Vector3f& u, const Vector3f& v, float size, const Color& color)
{
    Vector3f zAxis { 0.0f, 0.0f, 1.0f };
    Vector3f ringAxis = axis;
    const Matrix4x4f ringRotation = rotationFromTo(zAxis, ringAxis);
    drawMesh(*m_ring, multiply4x4(ringRotation, scale4x4(size, size, size)), color,
        { 1.0f, 0.0f, 0.0f });
    drawMesh(*m_cone, ringConeTransform(axis, u, v, size), color, { 0.0f, 0.0f, 1.0f });
}

void GizmosRenderer::endDrawGL()
{
    m_program.unbind();
}

void GizmosRenderer::unprepareGL()
{
    if (!m_prepared)
        return;
    for (auto* mesh : { m_arrow.get(), m_ring.get(), m_cone.get() })
        mesh->releaseGL();
    m_program.release();
    m_vertexShader.release();
    m_fragmentShader.release();
    m_prepared = false;
}

} // namespace Libraries::ViewerLibrary::View::Basics
