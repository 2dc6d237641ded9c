/*
 * Draws the highlight of selected objects, either as a yellow wireframe or as an outline around
 * their silhouette. Both ways go through drawSelected, which renders an object with a flat yellow
 * program. The outline takes two passes: markObject writes a reference value into the stencil
 * buffer wherever the object lies, then drawOutline draws only where that value is absent. Objects
 * must therefore be marked between beginSelection and beginOutline, and endSelection comes last.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/SilhouetteAdjacencyMaterial.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <exception>

namespace MIRAVEL::mview {

namespace {

// Row-major product: element (1, 2) sits at index 4 * 1 + 2 = 6 and sums a[4..7] times b[2], b[6],
// b[10] and b[14].
std::array<float, 16> matrixProduct(const std::array<float, 16>& a, const std::array<float, 16>& b)
{
    std::array<float, 16> result {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                result[static_cast<std::size_t>(4 * row + column)]
                    += a[static_cast<std::size_t>(4 * row + k)]
                    * b[static_cast<std::size_t>(4 * k + column)];
    return result;
}

// Widens the text byte by byte, which keeps ASCII messages intact.
void warn(const std::string& text)
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::warning)
        << std::wstring(text.begin(), text.end());
}

} // namespace

// Stage 0 takes the vertex shader and stage 1 the fragment shader. The object transform is applied
// first, then the combined view and projection.
SelectionRendering::SelectionRendering()
{
    m_solidProgram.setSource(0,
        "#version 330\nin vec3 in_vertex;\nuniform mat4 m44_mvp;\nuniform mat4 m44_obj_transform;\n"
        "void main() { gl_Position = m44_mvp * (m44_obj_transform * vec4(in_vertex, 1.0)); }\n");
    m_solidProgram.setSource(1,
        "#version 330\nout vec4 FragColor;\nvoid main() { FragColor = vec4(1.0, 1.0, 0.0, 1.0); "
        "}\n");
}

SelectionRendering::~SelectionRendering() = default;

// The base class needs no marking pass; the silhouette variant overrides this to fill the stencil.
void SelectionRendering::markObject(SceneObject&, Scene&, const Camera&)
{
}

// Failures end in a logged warning instead of an exception, so callers such as markObject still
// reach the lines that put their GL state back.
void SelectionRendering::drawSelected(SceneObject& object, Scene& scene, const Camera& camera)
{
    try {
        m_solidProgram.use();
        GLSLShaderProgram& program = m_solidProgram.program();
        const std::array<float, 16> mvp
            = matrixProduct(camera.getProjectionMatrix(false, 0), camera.getViewMatrix(false, 0));
        // The product is row-major while GLSL reads columns first, hence the transpose flag.
        program.setUniformMatrix4f(program.getUniformLocation("m44_mvp"), mvp.data(), true);
        const std::array<float, 16> transform = object.getObjectTransform(scene);
        // Uploaded without transposing, unlike the matrix above, so getObjectTransform has to
        // deliver column-major data.
        program.setUniformMatrix4f(
            program.getUniformLocation("m44_obj_transform"), transform.data(), false);
        object.drawGL(true);
        m_solidProgram.unbind();
    } catch (const std::exception& error) {
        warn(std::string("An error occured on rendering the silhouette of the selected object: ")
            + error.what());
    } catch (...) {
        warn("An unkown error occured on rendering the silhouette of the selected object");
    }
}

void WireframeSelectionRendering::beginOutline()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_CULL_FACE);
}

void WireframeSelectionRendering::drawOutline(
    SceneObject& object, Scene& scene, const Camera& camera)
{
    drawSelected(object, scene, camera);
}

void WireframeSelectionRendering::endOutline()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

SilhouetteAdjacencySelectionRendering::SilhouetteAdjacencySelectionRendering()
    : m_material(std::make_unique<SilhouetteAdjacencyMaterial>())
{
}

SilhouetteAdjacencySelectionRendering::~SilhouetteAdjacencySelectionRendering() = default;

void SilhouetteAdjacencySelectionRendering::beginSelection()
{
    glEnable(GL_STENCIL_TEST);
    // Until an object is marked, each fragment passes the stencil test and leaves the stored value
    // alone.
    glStencilFunc(GL_ALWAYS, 0, m_stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(m_stencilMask);
}

void SilhouetteAdjacencySelectionRendering::endSelection()
{
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, m_stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // A zero write mask also keeps glClear from touching the stencil buffer, so clearing it
    // requires opening the mask first.
    glStencilMask(0);
}

void SilhouetteAdjacencySelectionRendering::markObject(
    SceneObject& object, Scene& scene, const Camera& camera)
{
    glStencilMask(m_stencilMask);
    // Depth-failing fragments mark too: hidden parts of the object count.
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, m_stencilReference, m_stencilMask);
    // The marking pass must leave no yellow behind: with colour writes off, drawSelected changes
    // the stencil but not the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawSelected(object, scene, camera);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_ALWAYS, 0, m_stencilMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void SilhouetteAdjacencySelectionRendering::beginOutline()
{
    // Fragments pass only outside the marked area, which trims away the inner half of the outline.
    // With the depth test off, the outline also shows through objects in front.
    glStencilFunc(GL_NOTEQUAL, m_stencilReference, m_stencilMask);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

void SilhouetteAdjacencySelectionRendering::drawOutline(
    SceneObject& object, Scene& scene, const Camera& camera)
{
    // Only triangle meshes offer the adjacency draw call; other objects get no outline.
    auto* mesh = dynamic_cast<TriangleMeshObject*>(&object);
    if (!mesh)
        return;
    int unit = 0;
    m_material->activate(&object, scene, camera, unit);
    mesh->drawGLAdjacency();
    m_material->deactivate();
    checkGLError("Silhouette adjacency pass");
}

void SilhouetteAdjacencySelectionRendering::endOutline()
{
    glStencilFunc(GL_ALWAYS, 0, m_stencilMask);
}

// The pointer stays owned by this object and is valid only as long as it lives.
Material* SilhouetteAdjacencySelectionRendering::getOutlineMaterial()
{
    return m_material.get();
}

} // namespace MIRAVEL::mview
