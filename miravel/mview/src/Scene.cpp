#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/ShadowMappingTechnique.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <ostream>

namespace MIRAVEL::mview {

Scene::~Scene() = default;

int Scene::getNumMultisamples() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_numMultisamples;
}

void Scene::setNumMultisamples(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (samples != m_numMultisamples)
        m_needsPreparation = true;
    m_numMultisamples = samples;
}

bool Scene::needsPreparation() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_needsPreparation;
}

bool Scene::needsTransparencyPass() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_hasTransparentEntries;
}

bool Scene::usesOrderedColoredTransparency() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_orderedColoredTransparency;
}

void Scene::addObject(std::shared_ptr<SceneObject> object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_objects.push_back(std::move(object));
}

std::shared_ptr<SelectionRendering> Scene::getSelectionRendering() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_selection;
}

void Scene::prePrepareGL(const RenderSettings& settings, utils::ProgressListener*, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& object : m_objects)
        if (object->material)
            object->material->prePrepareGL(settings, *this);
    if (settings.silhouetteSelection)
        m_selection = std::make_shared<SilhouetteAdjacencySelectionRendering>();
    else
        m_selection = std::make_shared<WireframeSelectionRendering>();
}

void Scene::prepareGL(const RenderSettings& settings, utils::ProgressListener*, bool, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& object : m_objects)
        if (object->material)
            object->material->prepareGL(settings, *this);
    if (m_selection && m_selection->getOutlineMaterial())
        m_selection->getOutlineMaterial()->prepareGL(settings, *this);
    m_needsPreparation = false;
}

void Scene::releaseGL()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& object : m_objects) {
        if (object->material)
            object->material->unprepareGL();
        if (auto* mesh = dynamic_cast<TriangleMeshObject*>(object.get()))
            mesh->releaseGL();
    }
    if (m_selection && m_selection->getOutlineMaterial())
        m_selection->getOutlineMaterial()->unprepareGL();
    m_selection.reset();
    m_needsPreparation = true;
}

void Scene::updateRenderLists()
{
}

void Scene::drawBackground(const Camera&)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Scene::drawObjects(const Camera& camera, int passKind, const GLTexture*)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Every object here is opaque: the transparent passes draw nothing.
    if (m_needsPreparation || !(passKind & Opaque))
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    for (const auto& object : m_objects) {
        if (!object->visible || !object->material)
            continue;
        if (object->isTwoSided())
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        int unit = 0;
        object->material->activate(object.get(), *this, camera, unit);
        object->drawGL(false);
        object->material->deactivate();
    }
}

void Scene::addMaterial(std::shared_ptr<Material> material)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_materials.push_back(std::move(material));
}

void Scene::clear(bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    releaseGL();
    m_objects.clear();
    m_materials.clear();
    for (auto& list : m_lights)
        list.clear();
    m_environmentCubeMap = 0;
}

void Scene::drawSelection(const Camera& camera)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_needsPreparation || !m_selection)
        return;
    const bool silhouette
        = dynamic_cast<SilhouetteAdjacencySelectionRendering*>(m_selection.get()) != nullptr;
    m_selection->beginSelection();
    for (const auto& object : m_objects) {
        if (!object->visible || !object->selected)
            continue;
        // Each object gets its own mark.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        m_selection->prepareObject();
        if (!silhouette && object->material) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            int unit = 0;
            object->material->activate(object.get(), *this, camera, unit);
            object->drawGL(false);
            object->material->deactivate();
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        m_selection->markObject(*object, *this, camera);
        m_selection->beginOutline();
        m_selection->drawOutline(*object, *this, camera);
        m_selection->endOutline();
    }
    m_selection->endSelection();
}

Scene::LightCounts Scene::getLightCounts() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    LightCounts counts {};
    for (std::size_t kind = 0; kind < counts.size(); ++kind)
        counts[kind] = m_lights[kind].size();
    return counts;
}

Scene::LightSnapshot Scene::getLightSnapshot() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    LightSnapshot snapshot;
    snapshot.lights = m_lights;
    for (std::size_t kind = 0; kind < snapshot.counts.size(); ++kind)
        snapshot.counts[kind] = m_lights[kind].size();
    return snapshot;
}

void Scene::addLight(std::shared_ptr<const Light> light, bool)
{
    if (!light || light->kind < 0 || light->kind > 4)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_lights[static_cast<std::size_t>(light->kind)].push_back(std::move(light));
}

bool Scene::removeLight(const std::shared_ptr<const Light>& light)
{
    if (!light || light->kind < 0 || light->kind > 4)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto& list = m_lights[static_cast<std::size_t>(light->kind)];
    const auto found = std::find(list.begin(), list.end(), light);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

Vec3f Scene::getAmbientRadiance() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_ambientRadiance.size() != 3)
        return {};
    return { m_ambientRadiance[0], m_ambientRadiance[1], m_ambientRadiance[2] };
}

std::pair<Vec3f, Vec3f> Scene::getBoundingBox() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return { m_boundingBoxMin, m_boundingBoxMax };
}

void Scene::getShaderDefines(const RenderSettings& settings, std::ostream& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (settings.hasAmbient)
        out << "#define HAS_AMBIENT\n";
    if (settings.noPointLightAttenuation)
        out << "#define NO_POINT_LIGHT_ATTENUATION\n";
    if (settings.spectralCalc)
        out << "#define SPECTRAL_CALC\n";
    if (settings.environmentLighting && m_environmentCubeMap != 0)
        out << "#define USE_CUBE_MAP\n";
    if (settings.environmentLighting && settings.parallaxCorrectedEnvMaps)
        out << "#define USE_PARALLAX_CORRECTED_ENVMAPS\n";
    if (settings.shLevels > 0 && m_shChannels.size() == 3) {
        out << "#define NUM_SH_LEVELS " << settings.shLevels << "\n";
        out << "#define NUM_SH_COEFFS " << settings.shLevels * settings.shLevels << "\n";
    }
    if (settings.viewerNormalCorrection)
        out << "#define VIEWER_NORMAL_CORRECTION\n";
    if (settings.geometricNormalTest)
        out << "#define GEOMETRIC_NORMAL_TEST\n";
}

std::set<Scene::ShadowMapKey> Scene::getShadowMapKeys() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_shadowMaps;
}

std::vector<std::uint64_t> Scene::getShadowMapsOfKind(int kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::uint64_t> indices;
    for (const ShadowMapKey& key : m_shadowMaps)
        if (key.first == kind)
            indices.push_back(key.second);
    return indices;
}

std::shared_ptr<ShadowMappingTechnique> Scene::getShadowMappingTechnique(int kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (kind < 0 || kind >= static_cast<int>(m_shadowTechniques.size()))
        return nullptr;
    return m_shadowTechniques[static_cast<std::size_t>(kind)];
}

std::vector<std::vector<float>> Scene::getSHChannels() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_shChannels;
}

std::string Scene::getLightingCode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lightingCode;
}

unsigned int Scene::getEnvironmentCubeMap() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentCubeMap;
}

Matrix3f Scene::getEnvironmentColorMatrix(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return multiply(
        m_lightColorMatrices[settings.environmentLighting ? 1 : 0], inverse(settings.colorMatrix));
}

Eigen::MatrixXd Scene::getPseudoSpectralLightMatrix(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pseudoSpectralLightMatrices[settings.environmentLighting ? 1 : 0];
}

} // namespace MIRAVEL::mview
