/*
 * Draws the scene's objects into shadow maps, into the opaque and transparent passes of a frame,
 * and as selection outlines. buildRenderLists() drops objects by depth and sorts the rest into
 * m_renderLists, which drawObjects() rebuilds only in a pass with the Opaque bit. Transparent
 * passes and drawSelection() reuse those lists, so an opaque pass for the same camera has to come
 * first. The passes hold the scene's recursive mutex. drawObjects(), drawSelection() and
 * renderShadowMaps() do nothing while m_busy is set.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/FramePasses.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLBase.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowMappingTechnique.h>
#include <miravel/mview/ShadowProgramBinder.h>

#include <GL/glew.h>

#include <algorithm>

namespace MIRAVEL::mview {

namespace {

/// An object the passes may draw. One whose preparation failed has no
/// buffers: drawing it would fail the whole frame on a GL error.
bool drawable(const SceneObject& object)
{
    return object.visible && object.prepared && object.material;
}

// Row-major product a * b: element (r, c) is at 4 * r + c, and a point is transformed by b first,
// then by a.
CameraMatrix multiplyCameraMatrices(const CameraMatrix& a, const CameraMatrix& b)
{
    CameraMatrix product {};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t k = 0; k < 4; ++k)
                product[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return product;
}

/// The largest depth z/w of the box's corners in front of the eye;
/// -3.4028235e38 when none is.
float nearestBoxDepth(const CameraMatrix& mvp, const SceneObject::BoundingBox& box)
{
    float depth = -3.4028235e38f;
    // The bits of `corner` pick the lower or upper bound for x, y and z: corner 5 (binary 101)
    // takes box[1][0], box[0][1] and box[1][2].
    for (int corner = 0; corner < 8; ++corner) {
        const float p[4] = { box[std::size_t(corner & 1)][0],
            box[std::size_t((corner >> 1) & 1)][1], box[std::size_t((corner >> 2) & 1)][2], 1.0f };
        float clip[4] = {};
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t k = 0; k < 4; ++k)
                clip[r] += mvp[4 * r + k] * p[k];
        // Corners with w <= 0 are left out, since the division would flip their sign or fail.
        if (clip[3] > 0.0f)
            depth = std::max(depth, clip[2] / clip[3]);
    }
    return depth;
}

void sortByKey(std::vector<Scene::RenderListEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
        [](const Scene::RenderListEntry& a, const Scene::RenderListEntry& b) {
            return a.key < b.key;
        });
}

} // namespace

// Remembers the last face and enable flag so that GL is called only on a change. This holds only
// while nothing else touches the culling state, and the remembered values must match GL's at the
// start.
void FaceCullingState::set(unsigned int face, bool enable)
{
    if (enable != m_enabled) {
        if (enable)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        m_enabled = enable;
    }
    if (face != m_face) {
        glCullFace(face);
        m_face = face;
    }
}

// Replaces `lists` with the objects to draw for this camera. The entries hold plain pointers into
// the scene, valid only as long as the objects live. Hidden or unprepared objects are listed too;
// the drawing loops skip them through drawable().
void Scene::buildRenderLists(RenderLists& lists, const Scene& scene, const Camera& camera)
{
    const auto& objects = scene.m_objects.getObjects();
    lists = RenderLists();
    const CameraMatrix viewProjection = multiplyCameraMatrices(
        camera.getProjectionMatrix(false, 0), camera.getViewMatrix(false, 0));
    for (const auto& object : objects) {
        if (!object->material)
            continue;
        const std::array<float, 16> model = object->getObjectTransform(scene);
        CameraMatrix modelRowMajor {};
        // The object transform is column-major and is transposed here to fit
        // multiplyCameraMatrices(): the x translation moves from model[12] to modelRowMajor[3].
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                modelRowMajor[4 * r + c] = model[4 * c + r];
        const float depth = nearestBoxDepth(
            multiplyCameraMatrices(viewProjection, modelRowMajor), object->getBoundingBox());
        // Leaves out boxes that end at or before the near plane, and those with no corner in front
        // of the eye. It also keeps depth + 2 above 1, so the keys below never divide by zero.
        if (depth <= -1.0f)
            continue;
        const Material& material = *object->material;
        if (material.isTransparent()) {
            // Ascending keys put the farthest first, as blending needs: depth 1 gives 1/3, which
            // sorts before 1/2 for depth 0.
            lists.transparent.push_back({ 1.0f / (depth + 2.0f), object.get() });
            lists.coloredTransparencyCount += material.hasTransmission() ? 1 : 0;
            lists.orderIndependentCount += material.isVolumetric() ? 1 : 0;
        } else {
            // The negated key turns the order round, nearest first: depth 0 gives -1/2, before
            // -1/3 for depth 1. Farther surfaces then fail the depth test early.
            lists.opaque.push_back({ -1.0f / (depth + 2.0f), object.get() });
        }
    }
    lists.opaqueCount = lists.opaque.size();
    lists.transparentCount = lists.transparent.size();
    sortByKey(lists.opaque);
    sortByKey(lists.transparent);
    lists.combined = lists.opaque;
    lists.combined.insert(lists.combined.end(), lists.transparent.begin(), lists.transparent.end());
}

// Renders each shadow map through the technique for its light type; key.first is the type and
// key.second the light within it. The technique gets drawObjectsForShadowMap() as a callback,
// which locks the mutex again, so the mutex has to be recursive.
void Scene::renderShadowMaps()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_busy || !m_preparedSettings.shadowsEnabled)
        return;
    // The box follows the same setting as the caster filter in drawObjectsForShadowMap(), so both
    // cover the same objects. Binding to a const reference keeps the temporary Bounds alive to the
    // end of the function.
    const Bounds& casterBounds = m_preparedSettings.onlyMarkedShadowCasters
        ? m_shadowCasterBounds
        : Bounds { m_boundingBoxMin, m_boundingBoxMax };
    const ShadowBox box { casterBounds[0], casterBounds[1] };
    const ShadowDrawCallback draw
        = [this](const ShadowProgramBinder& binder, const std::array<float, 2>& resolution) {
              drawObjectsForShadowMap(binder, resolution);
          };
    for (const auto& [key, map] : m_shadowMaps) {
        const auto& technique = m_shadowTechniques[std::size_t(key.first)];
        if (!technique)
            continue;
        const std::shared_ptr<const Light> light = m_lights[std::size_t(key.first)][key.second];
        technique->renderShadowMap(draw, box, *light, *map, true);
    }
}

// Draws the casters for one shadow map. Only opaque materials cast shadows, and with
// onlyMarkedShadowCasters only objects that have castsShadows set.
void Scene::drawObjectsForShadowMap(
    const ShadowProgramBinder& binder, const std::array<float, 2>& resolution)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const bool onlyMarked = m_preparedSettings.onlyMarkedShadowCasters;
    for (const auto& object : m_objects.getObjects()) {
        if (!drawable(*object) || !object->material->isOpaque()
            || (onlyMarked && !object->castsShadows))
            continue;
        // The binder supplies the program for this material, so the object's uniforms go to that
        // program and not to the material's main one.
        GLSLShaderProgram& program = binder(*object->material);
        if (auto* glsl = dynamic_cast<GLSLMaterial*>(object->material.get()))
            glsl->setObjectUniforms(
                object.get(), *this, program, int(resolution[0]), int(resolution[1]));
        object->drawGL(false);
        program.unbind();
    }
}

// Runs the passes named by the bits of `passKind`; one call may combine several. `backFaceDepth`
// may be null, and volumetric materials then get no back face uniforms.
void Scene::drawObjects(const Camera& camera, int passKind, const GLTexture* backFaceDepth)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_busy)
        return;
    if (passKind & Opaque)
        buildRenderLists(m_renderLists, *this, camera);
    const bool opaquePart = (passKind & Opaque) && m_renderLists.opaqueCount > 0;
    const bool depthPass = (passKind & TransparentDepth) != 0;
    // A depth pass is worth running only when a volumetric material is listed, as only those read
    // the back face depth.
    const bool transparentPart = ((passKind & Transparent) && m_renderLists.transparentCount > 0)
        || (depthPass && m_renderLists.orderIndependentCount > 0);
    if (!opaquePart && !transparentPart)
        return;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    // Starts with the values just given to GL above; the two must be changed together.
    FaceCullingState culling(GL_BACK, true);
    const bool wireframe = m_preparedSettings.wireframe;
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    if (opaquePart) {
        for (const RenderListEntry& entry : m_renderLists.opaque) {
            SceneObject& object = *entry.object;
            if (!drawable(object))
                continue;
            int unit = 0;
            object.material->activate(&object, *this, camera, unit);
            checkGLError("Activating material");
            culling.set(GL_BACK, !object.isDoubleSided());
            object.drawGL(false);
            object.material->deactivate();
        }
    }

    if (transparentPart) {
        // Plain alpha blending is used only when neither other transparency method is on. Those
        // two handle colour themselves, and outside the depth pass they test against the depth
        // buffer without writing to it.
        const bool blend = !m_usesOrderIndependentTransparency && !m_orderedColoredTransparency;
        const bool reverse = m_orderedColoredTransparency;
        if (depthPass) {
            glDepthMask(GL_TRUE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        } else if (!blend) {
            glDepthMask(GL_FALSE);
        }
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        const auto drawEntry = [&](const RenderListEntry& entry) {
            SceneObject& object = *entry.object;
            if (!drawable(object))
                return;
            // The depth pass needs only geometry, so the default material stands in when there is
            // one.
            Material& material = depthPass && m_defaultMaterial
                ? static_cast<Material&>(*m_defaultMaterial)
                : *object.material;
            int unit = 0;
            material.activate(&object, *this, camera, unit);
            checkGLError("Activating material");
            if (!depthPass && material.isVolumetric() && backFaceDepth)
                if (auto* glsl = dynamic_cast<GLSLBase*>(&material)) {
                    GLSLShaderProgram& program = glsl->getMainProgram();
                    program.setTexture("DepthOfTransparentBackface", backFaceDepth->getTarget(),
                        GL_TEXTURE0 + static_cast<unsigned int>(unit), backFaceDepth->getId(), 0);
                    program.setUniform1f(program.getUniformLocation("f_far"), camera.farDistance);
                    program.setUniform1f(program.getUniformLocation("f_near"), camera.nearDistance);
                    const int size[2] = { camera.getViewportWidth(), camera.getViewportHeight() };
                    program.setUniform2i(program.getUniformLocation("v2i_screen_size"), size);
                }
            // The depth pass culls front faces to record the back ones. A volumetric material then
            // draws its front faces alone, even on a double-sided object, and can compare them
            // with the recorded depth.
            if (depthPass)
                culling.set(GL_FRONT, true);
            else if (material.isVolumetric())
                culling.set(GL_BACK, true);
            else
                culling.set(GL_BACK, !object.isDoubleSided());
            // Order-independent transparency needs no sorting within the object; otherwise
            // drawGLSorted() gets the same flag that reverses the object order below.
            if (m_usesOrderIndependentTransparency)
                object.drawGL(false);
            else
                object.drawGLSorted(*this, camera, m_orderedColoredTransparency);
            material.deactivate();
        };
        // The list runs from far to near, so walking it backwards gives near to far for ordered
        // coloured transparency.
        if (reverse)
            std::for_each(
                m_renderLists.transparent.rbegin(), m_renderLists.transparent.rend(), drawEntry);
        else
            std::for_each(
                m_renderLists.transparent.begin(), m_renderLists.transparent.end(), drawEntry);
        if (blend) {
            glBlendFunc(GL_ONE, GL_ZERO);
            glDisable(GL_BLEND);
        }
        if (depthPass)
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

// Outlines the selected objects found in the lists of the last opaque pass; one dropped there by
// its depth gets no outline.
void Scene::drawSelection(const Camera& camera)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_busy || m_selectedObjects.empty() || !m_selection)
        return;
    SelectionRendering& selection = *m_selection;
    selection.beginSelection();
    // The silhouette adjacency method is the only one that skips the depth drawing below.
    const bool depthFirst
        = dynamic_cast<SilhouetteAdjacencySelectionRendering*>(&selection) == nullptr;
    for (const RenderListEntry& entry : m_renderLists.combined) {
        SceneObject& object = *entry.object;
        const bool selected = std::any_of(m_selectedObjects.begin(), m_selectedObjects.end(),
            [&object](const auto& held) { return held.get() == &object; });
        if (!drawable(object) || !selected)
            continue;
        // glClear obeys the stencil mask, so all bits are opened first. Clearing for every object
        // keeps one object's mark from cutting into the outline of the next.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        selection.prepareObject();
        if (depthFirst) {
            // The object's own depth under the outline hides its far side.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            int unit = 0;
            object.material->activate(&object, *this, camera, unit);
            checkGLError("Activating material");
            object.drawGL(false);
            object.material->deactivate();
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        selection.markObject(object, *this, camera);
        selection.beginOutline();
        selection.drawOutline(object, *this, camera);
        selection.endOutline();
    }
    selection.endSelection();
}

} // namespace MIRAVEL::mview
