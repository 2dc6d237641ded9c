/*
 * Holds a scene's objects, materials, lighting data and GL resources, and answers the renderer's
 * questions about them. Changes mark derived data as stale, for example through
 * m_needsPreparation, and the getters hand out the current state. Apart from the constructor, the
 * destructor and hasTransparencyOfKind, the methods here lock m_mutex; it is recursive because one
 * locking method may call another, as clear does with releaseGL.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/PrefilteredEnvironmentMaps.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneColorData.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SelectionRendering.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowMappingTechnique.h>
#include <miravel/mview/SimpleShaderProgram.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/Progress.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/SpectralSolver.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace MIRAVEL::mview {

// The cache folder is made absolute at once, so a later change of the working directory doesn't
// move it.
Scene::Scene()
    : m_sceneEnvironment(std::make_unique<SceneEnvironment>())
    , m_pointLightColorData(std::make_unique<SceneColorData>())
    , m_prefilteredMaps(std::make_unique<PrefilteredEnvironmentMaps>())
    , m_lightCacheFolder(std::filesystem::absolute("envl_cache"))
{
    utils::ColorMetaData sRGB;
    sRGB.colorSpace = lumf::resource::TrichromaticSpace::sRGB_D65();
    setEnvironmentColorMetaData(sRGB);
    setPointLightColorMetaData(sRGB);
    // Pseudo-spectral rendering fits every material's matrices on the grid
    // of the lights' spectra; without it the matrices stay empty and every
    // material would be drawn black.
    m_spectralBasis.wavelengths = SceneEnvironment::wavelengths();
    // The observer is sampled at the wavelengths set just before, so the order matters and both
    // share one grid.
    m_spectralBasis.observer
        = lumf::resource::getNormalizedCIEXYZ_1931(m_spectralBasis.wavelengths);
}

Scene::~Scene() = default;

int Scene::getRequestedMultisamples() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_requestedMultisamples;
}

int Scene::getEffectiveMultisamples() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_effectiveMultisamples;
}

void Scene::setNumMultisamples(int samples)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Setting the same count again asks for no new preparation. The effective count is left alone
    // here, so the two getters can return different numbers.
    if (samples != m_requestedMultisamples)
        m_needsPreparation = true;
    m_requestedMultisamples = samples;
}

bool Scene::needsPreparation() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_needsPreparation;
}

bool Scene::needsTransparencyPass() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_usesOrderIndependentTransparency || m_orderedColoredTransparency;
}

bool Scene::usesOrderedColoredTransparency() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_orderedColoredTransparency;
}

// The flags are bits that can be combined: Transmitting | Volumetric asks whether some visible
// object has either property. Hidden objects, null entries and objects without a material don't
// match. No lock is taken here, so a caller that shares the scene between threads must hold
// m_mutex.
bool Scene::hasTransparencyOfKind(int flags) const
{
    const auto& objects = m_objects.getObjects();
    return std::any_of(objects.begin(), objects.end(), [flags](const auto& object) {
        const auto* material = object && object->visible ? object->material.get() : nullptr;
        return material
            && (((flags & Transmitting) && material->hasTransmission())
                || ((flags & Volumetric) && material->isVolumetric()));
    });
}

void Scene::addObject(std::shared_ptr<SceneObject> object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A new object can change the occlusion of those already there, so that result is marked
    // stale. The bounds are updated after the add so that they include it.
    m_ambientOcclusionDirty = true;
    m_objects.add(object);
    updateBounds();
}

std::shared_ptr<SelectionRendering> Scene::getSelectionRendering() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_selection;
}

// Gives up the GL side but keeps the objects, the materials and the prefiltered maps' table, so
// the scene can be prepared again; the flag set at the end asks for that.
void Scene::releaseGL()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    releaseRemovedItems(nullptr);
    for (const auto& object : m_objects.getObjects()) {
        // This goes by object, so a material shared by two objects gets unprepareGL twice.
        if (object->material)
            object->material->unprepareGL();
        object->releaseGL();
    }
    // The outline material is reached through the selection, so it is unprepared before the
    // selection is dropped.
    if (m_selection && m_selection->getOutlineMaterial())
        m_selection->getOutlineMaterial()->unprepareGL();
    m_selection.reset();
    if (m_environmentTexture)
        m_environmentTexture->releaseGL();
    m_environmentTexture.reset();
    // Zeroed because getShaderDefines takes a non-zero id as a sign that there is a cube map.
    m_environmentCubeMap = 0;
    m_sceneEnvironment->releaseQueuedTextures();
    m_prefilteredMaps->releaseGL();
    m_shLevels = -1;
    if (m_defaultMaterial)
        m_defaultMaterial->unprepareGL();
    m_glPrepared = false;
    m_backgroundProgram.reset();
    if (m_environmentSphere)
        m_environmentSphere->releaseGL();
    m_shadowMapsToRelease.clear();
    m_shadowMaps.clear();
    // The slots are emptied but stay in place, so getShadowMappingTechnique accepts the same kinds
    // as before and returns null for them.
    for (auto& technique : m_shadowTechniques)
        technique.reset();
    m_shadowsPrepared = false;
    m_needsPreparation = true;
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
    // GL resources are released while the objects and their materials are still listed, since
    // releaseGL walks that list to find them.
    releaseGL();
    m_objects.clear();
    m_materials.clear();
    m_selectedObjects.clear();
    if (removeLights)
        removeAllLights();
    // Environment lights go in either case; removeLights decides just about the call above.
    removeEnvironmentLights();
    m_environmentCubeMap = 0;
}

Vec3f Scene::getAmbientRadiance() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Radiance with another number of channels than three can't be given as a Vec3f, so a default
    // one is returned.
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
    // A loaded picture counts even while the cube map id is still 0, so the define doesn't depend
    // on the upload having happened.
    const bool hasPicture = m_sceneEnvironment->getMap().getLatLong().getElementCount() != 0;
    if (settings.environmentLighting && (m_environmentCubeMap != 0 || hasPicture))
        out << "#define USE_CUBE_MAP\n";
    if (settings.environmentLighting && settings.parallaxCorrectedEnvMaps)
        out << "#define USE_PARALLAX_CORRECTED_ENVMAPS\n";
    // Spherical harmonics with n levels have n * n coefficients per channel, so 3 levels give 9.
    // Without exactly three channels neither define is written.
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
    // The end hint saves a search when the keys arrive in ascending order; it has no effect on the
    // result.
    for (const auto& entry : m_shadowMaps)
        keys.insert(keys.end(), entry.first);
    return keys;
}

std::vector<ShadowMap*> Scene::shadowMapsByType(int kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<ShadowMap*> maps;
    // The first part of a key is the kind. The pointers are borrowed: they dangle once the scene
    // drops its maps, as releaseGL does.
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
    // Until a preparation joins the shadow techniques' code in, the light
    // model alone, so that materials calling it always compile.
    if (m_lightingCode.empty())
        return std::string(kLightingBasicsCode) + kShadowWeightingCode + kLightingCalculationsCode;
    return m_lightingCode;
}

unsigned int Scene::getEnvironmentCubeMap() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentCubeMap;
}

// With row vectors the left matrix acts first: light colour to XYZ, then through the inverse of
// colorMatrix into render space. If both spaces are the same, the product is the identity up to
// rounding. Index 1 stands for the environment, 0 for the point lights.
Matrix3f Scene::getLightToRenderSpaceMatrix(const RenderSettings& settings) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return multiply(
        m_lightColorMatrices[settings.environmentLighting ? 1 : 0], inverse(settings.colorMatrix));
}

// The matrix is returned by value, so it stays valid after the lock is gone. The index follows the
// same choice as in getLightToRenderSpaceMatrix, and getLightSpectra must be asked with the same
// settings to match.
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

// Copies wavelengths and observer together under one lock, so the caller gets a pair that belongs
// together.
Scene::SpectralBasis Scene::getSpectralBasis() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_spectralBasis;
}

} // namespace MIRAVEL::mview
