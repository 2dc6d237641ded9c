/*
 * Draws the environment picture behind the scene and builds the GL resources needed for it.
 * makeEnvironmentCubeMap resamples the latitude-longitude picture into six cube faces,
 * prepareEnvironmentSphere supplies the sphere mesh, and drawBackground renders that sphere with a
 * shader that looks the cube map up by direction. Both resources have to exist before the picture
 * can appear; until then drawBackground leaves the frame as it is. The methods share their state
 * through Scene members, and the two that prepare resources take no lock of their own.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SimpleShaderProgram.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/SphereMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

// Only the rotation of the view: the sphere stays centred on the eye. z = 0
// keeps it clear of the near and far planes.
constexpr const char* kBackgroundVertexSource = R"(#version 330
layout(location = 0) in vec3 in_vertex;
uniform mat4 m44_modelview;
uniform mat4 m44_projection;
out vec3 v_pos_world;
void main()
{
    v_pos_world = in_vertex;
    mat4 rotation = mat4(mat3(m44_modelview));
    vec4 p = m44_projection * rotation * vec4(in_vertex, 1.0);
    gl_Position = vec4(p.x, p.y, 0.0, p.w);
}
)";

// The colour stands to the left of the matrix, so GLSL treats it as a row vector: each output
// channel is the dot product of the colour with one matrix column. Swapping the operands would
// apply the transpose. Alpha 0 equals the clear colour used when the background is switched off.
constexpr const char* kBackgroundFragmentSource = R"(#version 330
uniform samplerCube cubeMap;
uniform mat3 m33_light_to_rspace;
in vec3 v_pos_world;
out vec4 FragColor;
void main()
{
    FragColor.xyz = texture(cubeMap, v_pos_world).xyz * m33_light_to_rspace;
    FragColor.a = 0.0;
}
)";

/// Row-major (r, c at 4r + c) to GL's column-major order.
CameraMatrix columnMajor(const CameraMatrix& m)
{
    // The x translation, at row 0 and column 3, moves from index 3 to index 4 * 3 + 0 = 12.
    CameraMatrix out {};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            out[4 * c + r] = m[4 * r + c];
    return out;
}

} // namespace

void Scene::drawBackground(const Camera& camera)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_busy)
        return;
    // With the background switched off only the colour buffer is cleared here; the depth buffer is
    // left alone.
    if (!m_drawEnvironmentBackground) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The picture is there, its cube map not yet: the frame keeps its colour.
    if (m_environmentCubeMap == 0 || !m_environmentSphere)
        return;
    SimpleShaderProgram& background = backgroundProgram();
    background.use();
    GLSLShaderProgram& program = background.program();
    program.setTexture("cubeMap", GL_TEXTURE_CUBE_MAP, GL_TEXTURE0, m_environmentCubeMap, 0);
    // Passed as stored, with the flag true, unlike the two camera matrices below, which
    // columnMajor has already reordered.
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_light_to_rspace"), m_backgroundColorMatrix.data(), true);
    const CameraMatrix view = columnMajor(camera.getViewMatrix(false, 0));
    const CameraMatrix projection = columnMajor(camera.getProjectionMatrix(false, 0));
    program.setUniformMatrix4f(program.getUniformLocation("m44_modelview"), view.data(), false);
    program.setUniformMatrix4f(
        program.getUniformLocation("m44_projection"), projection.data(), false);
    checkGLError("Setting uniforms for cubemap shader");
    // The vertex shader puts the whole sphere at z = 0, which is depth 0.5 with the default depth
    // range. With the test on, parts could lose against geometry already drawn; with writes on,
    // the sphere would hide objects behind that depth.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    m_environmentSphere->drawGL(false);
    checkGLError("After drawing background environment");
    background.unbind();
    // Both states are switched on, not restored to what they were before the call.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    checkGLError("Enable depth buffer writes");
}

// Built on the first call and kept for later frames. It takes no lock, as drawBackground calls it
// with m_mutex held.
SimpleShaderProgram& Scene::backgroundProgram()
{
    if (!m_backgroundProgram) {
        m_backgroundProgram = std::make_unique<SimpleShaderProgram>("EnvironmentBackground");
        m_backgroundProgram->setSource(0, kBackgroundVertexSource);
        m_backgroundProgram->setSource(1, kBackgroundFragmentSource);
    }
    return *m_backgroundProgram;
}

// The scene keeps ownership, and the result is null until prepareEnvironmentSphere has run. The
// lock covers reading the pointer, not the caller's later use of it.
const TriangleMeshObject* Scene::getEnvironmentSphere() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentSphere.get();
}

void Scene::prepareEnvironmentSphere(const RenderSettings& settings)
{
    if (!m_environmentSphere)
        m_environmentSphere = std::make_unique<TriangleMeshObject>();
    // updateBounds sets this flag whenever it recomputes the radius. The object itself is kept and
    // only its mesh is replaced, while prepareGL below runs on every call.
    if (m_environmentSphereDirty) {
        std::wostringstream text;
        text << L"Creating environment sphere of size " << m_environmentSphereRadius;
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::debug)
            << text.str();
        SimpleTriMesh<float> mesh;
        makeSphereMesh(mesh, m_environmentSphereRadius, 20, 20, true);
        m_environmentSphere->setMesh(std::move(mesh));
        m_environmentSphere->setDoubleSided(false);
        // Cleared last, so that an exception while building the mesh leaves the flag set and the
        // next call tries again.
        m_environmentSphereDirty = false;
    }
    m_environmentSphere->prepareGL(settings, *this);
}

void Scene::makeEnvironmentCubeMap()
{
    const utils::Texture<float>& picture = m_sceneEnvironment->getMap().getLatLong();
    // A cube face spans 90 degrees and the picture's height 180, so half the height keeps about
    // the same resolution: a height of 1024 gives faces of 512 texels. The lower limit of 1 covers
    // heights 0 and 1.
    const std::uint64_t size = std::max<std::uint64_t>(1, picture.getHeight() / 2);
    const float width = static_cast<float>(picture.getWidth());
    const float height = static_cast<float>(picture.getHeight());
    constexpr float kPi = 3.14159265358979f;
    auto texture = std::make_unique<CubeMapTexture>();
    texture->createGL(1);
    utils::Texture<float> face(size, size, 1, 3);
    for (int f = 0; f < 6; ++f) {
        for (std::uint64_t j = 0; j < size; ++j) {
            for (std::uint64_t i = 0; i < size; ++i) {
                // Texel centres mapped to the range -1 to 1: with size 4, i = 0 gives -0.75 and i
                // = 3 gives 0.75.
                const float sc
                    = 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(size) - 1.0f;
                const float tc
                    = 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(size) - 1.0f;
                // The direction of each face texel in GL's cube-map layout.
                const std::array<std::array<float, 3>, 6> directions { { { 1, -tc, -sc },
                    { -1, -tc, sc }, { sc, 1, tc }, { sc, -1, -tc }, { sc, -tc, 1 },
                    { -sc, -tc, -1 } } };
                const auto& d = directions[static_cast<std::size_t>(f)];
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // The polar angle is measured from +z, which is therefore the top edge of the
                // picture. Rounding could push the quotient just past 1, where acos returns NaN,
                // hence the clamp.
                const float theta = std::acos(std::clamp(d[2] / length, -1.0f, 1.0f));
                float phi = std::atan2(d[1], d[0]);
                // atan2 returns angles from -pi to pi; the shift makes the picture's columns run
                // from 0 to 2 pi.
                if (phi < 0.0f)
                    phi += 2.0f * kPi;
                // Subtracting 0.5 turns a position into an index between texel centres: phi = pi
                // in a picture 1024 wide gives 511.5, halfway between columns 511 and 512. Near
                // the edges the coordinates go down to -0.5, outside the picture.
                picture.sampleBilinear(phi / (2.0f * kPi) * width - 0.5f,
                    theta / kPi * height - 0.5f, &face(i, j, 0, 0), true, false, 3, 0);
            }
        }
        texture->uploadFace(f, face, 0);
    }
    // The id has to be read before the move empties the pointer. m_environmentTexture owns the GL
    // texture; m_environmentCubeMap is only its name.
    m_environmentCubeMap = texture->getId();
    m_environmentTexture = std::move(texture);
}

} // namespace MIRAVEL::mview
