#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowMappingTechnique.h>
#include <miravel/mview/SimpleShaderProgram.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace MIRAVEL::mview {

Scene::Scene() = default;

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
    m_ambientOcclusionDirty = true;
    m_objects.add(object);
    updateBounds();
}

std::shared_ptr<SelectionRendering> Scene::getSelectionRendering() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_selection;
}

void Scene::prePrepareGL(const RenderSettings& settings, utils::ProgressListener*, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& object : m_objects.getObjects())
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
    for (const auto& object : m_objects.getObjects()) {
        if (object->material)
            object->material->prepareGL(settings, *this);
        object->prepareGL(settings, *this);
    }
    if (m_selection && m_selection->getOutlineMaterial())
        m_selection->getOutlineMaterial()->prepareGL(settings, *this);
    const bool hasPicture = m_environment && !m_environment->image.isEmpty();
    if (hasPicture && !m_environmentTexture)
        makeEnvironmentCubeMap();
    m_drawEnvironmentBackground
        = hasPicture && settings.environmentLighting && settings.showEnvironmentBackground;
    m_backgroundColorMatrix = getLightToRenderSpaceMatrix(settings);
    m_needsPreparation = false;
}

void Scene::releaseGL()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    releaseRemovedItems(nullptr);
    for (const auto& object : m_objects.getObjects()) {
        if (object->material)
            object->material->unprepareGL();
        object->releaseGL();
    }
    if (m_selection && m_selection->getOutlineMaterial())
        m_selection->getOutlineMaterial()->unprepareGL();
    m_selection.reset();
    if (m_environmentTexture)
        m_environmentTexture->releaseGL();
    m_environmentTexture.reset();
    m_environmentCubeMap = 0;
    m_backgroundProgram.reset();
    m_backgroundQuad.reset();
    m_shadowMapsToRelease.clear();
    m_shadowMaps.clear();
    for (auto& technique : m_shadowTechniques)
        technique.reset();
    m_shadowsPrepared = false;
    m_needsPreparation = true;
}

void Scene::updateRenderLists()
{
}

void Scene::drawBackground(const Camera& camera)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_drawEnvironmentBackground || m_environmentCubeMap == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (!m_backgroundProgram) {
        m_backgroundProgram = std::make_unique<SimpleShaderProgram>("EnvironmentBackground");
        m_backgroundProgram->setSource(0,
            "#version 330\nin vec3 in_vertex;\nout vec2 ndc;\n"
            "void main() { ndc = in_vertex.xy; gl_Position = vec4(in_vertex.xy, 0.0, 1.0); }\n");
        m_backgroundProgram->setSource(1,
            "#version 330\nin vec2 ndc;\nout vec4 FragColor;\nuniform samplerCube cubeMap;\n"
            "uniform vec3 v_right;\nuniform vec3 v_up;\nuniform vec3 v_dir;\n"
            "uniform vec2 v2_tan_half;\nuniform mat3 m33_light_to_rspace;\n"
            "void main() { vec3 d = normalize(v_dir + ndc.x * v2_tan_half.x * v_right + ndc.y "
            "* v2_tan_half.y * v_up); FragColor = vec4(texture(cubeMap, d).rgb * "
            "m33_light_to_rspace, 1.0); }\n");
    }
    if (!m_backgroundQuad)
        m_backgroundQuad = std::make_unique<ScreenAlignedQuad>();
    m_backgroundProgram->use();
    GLSLShaderProgram& program = m_backgroundProgram->program();
    program.setTexture("cubeMap", GL_TEXTURE_CUBE_MAP, GL_TEXTURE0, m_environmentCubeMap, 0);
    const float tanY = std::tan(camera.verticalFov * 0.5f);
    const float aspect = camera.getViewportHeight() > 0
        ? static_cast<float>(camera.getViewportWidth())
            / static_cast<float>(camera.getViewportHeight())
        : 1.0f;
    const float tanHalf[2] = { tanY * aspect, tanY };
    program.setUniform3f(program.getUniformLocation("v_right"), camera.rightVector.data());
    program.setUniform3f(program.getUniformLocation("v_up"), camera.upVector.data());
    program.setUniform3f(program.getUniformLocation("v_dir"), camera.viewDirection.data());
    program.setUniform2f(program.getUniformLocation("v2_tan_half"), tanHalf);
    program.setUniformMatrix3f(
        program.getUniformLocation("m33_light_to_rspace"), m_backgroundColorMatrix.data(), true);
    checkGLError("Setting uniforms for cubemap shader");
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // The screen triangle winds clockwise: culling would drop it.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    m_backgroundQuad->drawGL();
    if (culling)
        glEnable(GL_CULL_FACE);
    checkGLError("After drawing background environment");
    m_backgroundProgram->unbind();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    checkGLError("Enable depth buffer writes");
}

void Scene::setEnvironmentMap(
    std::shared_ptr<const EnvironmentPicture> picture, const std::wstring& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_environment = std::move(picture);
    m_environmentPath = path;
    if (m_environmentTexture)
        m_environmentTexture->releaseGL();
    m_environmentTexture.reset();
    m_environmentCubeMap = 0;
    m_needsPreparation = true;
}

void Scene::makeEnvironmentCubeMap()
{
    const utils::Texture<float>& picture = m_environment->image;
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
                const float theta = std::acos(std::clamp(d[2] / length, -1.0f, 1.0f));
                float phi = std::atan2(d[1], d[0]);
                if (phi < 0.0f)
                    phi += 2.0f * kPi;
                picture.sampleBilinear(phi / (2.0f * kPi) * width - 0.5f,
                    theta / kPi * height - 0.5f, &face(i, j, 0, 0), true, false, 3, 0);
            }
        }
        texture->uploadFace(f, face, 0);
    }
    m_environmentCubeMap = texture->getId();
    m_environmentTexture = std::move(texture);
}

Vec3f Scene::getBrightestLightColor(const RenderSettings&) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Vec3f brightest {};
    float largest = -1.0f;
    for (const auto& light : m_lights[4]) {
        if (light->color.size() < 3)
            continue;
        const float sum = light->color[0] + light->color[1] + light->color[2];
        if (sum > largest) {
            largest = sum;
            brightest = { light->color[0], light->color[1], light->color[2] };
        }
    }
    if (largest >= 0.0f || !m_environment || m_environment->image.isEmpty()
        || m_environment->image.getChannels() < 3)
        return brightest;
    const utils::Texture<float>& picture = m_environment->image;
    const std::uint64_t pixels = picture.getWidth() * picture.getHeight() * picture.getDepth();
    Vec3f mean {};
    for (std::uint64_t p = 0; p < pixels; ++p)
        for (std::size_t c = 0; c < 3; ++c)
            mean[c]
                += picture.getData()[p * picture.getChannels() + c] / static_cast<float>(pixels);
    return mean;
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
    for (const auto& object : m_objects.getObjects()) {
        if (!object->visible || !object->material)
            continue;
        if (object->isDoubleSided())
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
    if (material)
        m_materials.add(material);
}

void Scene::clear(bool removeLights)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    releaseGL();
    m_objects.clear();
    m_materials.clear();
    m_selectedObjects.clear();
    if (removeLights)
        removeAllLights();
    removeEnvironmentLights();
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
    for (const auto& object : m_objects.getObjects()) {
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
    std::set<ShadowMapKey> keys;
    for (const auto& entry : m_shadowMaps)
        keys.insert(keys.end(), entry.first);
    return keys;
}

std::vector<ShadowMap*> Scene::shadowMapsByType(int kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<ShadowMap*> maps;
    for (const auto& [key, map] : m_shadowMaps)
        if (key.first == kind)
            maps.push_back(map.get());
    return maps;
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

Matrix3f Scene::getLightToRenderSpaceMatrix(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return multiply(
        m_lightColorMatrices[settings.environmentLighting ? 1 : 0], inverse(settings.colorMatrix));
}

Eigen::MatrixXd Scene::getLightSystemResponse(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pseudoSpectralLightMatrices[settings.environmentLighting ? 1 : 0];
}

Eigen::MatrixXd Scene::getLightSpectra(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pseudoSpectralLightTables[settings.environmentLighting ? 1 : 0];
}

Scene::SpectralBasis Scene::getSpectralBasis() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_spectralBasis;
}

} // namespace MIRAVEL::mview
