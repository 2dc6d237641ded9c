/*
 * Gets a scene ready to draw in two passes. prePrepareGL settles transparency, environment lights,
 * selection rendering and the materials' early work; prepareGL then prepares objects, materials
 * and environment for drawing. Both hold the scene's recursive mutex throughout and work through
 * objects before materials, collecting the materials in use on the way. Cancellation and failure
 * leave by exception, and since the flags that mark the scene as ready are set at the very end of
 * prepareGL, an aborted run does not set them.
 */
#include "FlagGuard.h"

#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/MultisampleSupport.h>
#include <miravel/mview/PrefilteredEnvironmentMaps.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SelectionRendering.h>

#include "GlobalLog.h"

#include <miravel/utils/Logger.h>
#include <miravel/utils/Progress.h>
#include <miravel/utils/SystemInfo.h>

#include <ov/base/Error.h>

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

using detail::log;

std::wstring widen(const char* text)
{
    // Each byte becomes one wide character without decoding, which is enough for ASCII messages.
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

std::wstring nameAndAddress(const std::wstring& name, const void* address)
{
    std::wostringstream text;
    text << name << L" (" << address << L")";
    return text.str();
}

/// Progress on [start, end] of the caller's listener; none without one.
class SubProgress {
public:
    // Without a parent the proxy stays empty: get() gives null and set() does nothing, so callers
    // need not test for a listener.
    SubProgress(utils::ProgressListener* parent, double start, double end)
    {
        if (parent)
            m_proxy.emplace(parent, start, end);
    }
    utils::ProgressListener* get() { return m_proxy ? &*m_proxy : nullptr; }
    void set(double fraction)
    {
        if (m_proxy)
            m_proxy->setProgress(fraction);
    }

private:
    std::optional<utils::SubProgressListenerProxy> m_proxy;
};

/// Asked between units of work: a cancelled preparation ends with an error
/// and leaves the scene to be prepared again.
void stopWhenCancelled(utils::ProgressListener* progress)
{
    if (progress && progress->wasCanceled())
        throw ov::ErrorOf<std::runtime_error>("Scene preparation was cancelled");
}

void report(utils::ProgressListener* progress, double fraction)
{
    if (progress)
        progress->setProgress(fraction);
}

/// The materials of a preparation, in the order of their addresses.
using UsedMaterials = std::map<const Material*, std::shared_ptr<Material>>;

} // namespace

RenderSettings Scene::getPreparedSettings() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_preparedSettings;
}

std::shared_ptr<DiffuseMaterial> Scene::getDefaultMaterial() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_defaultMaterial;
}

bool Scene::usesOrderIndependentTransparency() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_usesOrderIndependentTransparency;
}

// Low means under a tenth of physical memory available, for example less than 1.6 GB of 16 GB. A
// total of zero skips that test.
bool Scene::isMemoryLow() const
{
    const std::uint64_t total = utils::getTotalPhysicalMemory();
    if (total != 0 && utils::getAvailablePhysicalMemory() < total / 10)
        return true;
    constexpr std::size_t kTestAllocation = 209715200;
    // Tries to get 200 MiB in one piece. The nothrow form gives null instead of throwing, and the
    // block is freed on return.
    std::unique_ptr<char[]> probe(new (std::nothrow) char[kTestAllocation]);
    return !probe;
}

void Scene::prePrepareGL(
    const RenderSettings& settings, utils::ProgressListener* progress, bool onlyUsedMaterials)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const FlagGuard busy(m_busy);
    log(base::logging::Severity::debug, L"prePrepareGL:");

    // The two modes exclude each other: volumetric transparency anywhere takes precedence over
    // ordered coloured transparency.
    m_usesOrderIndependentTransparency = hasTransparencyOfKind(Volumetric);
    m_orderedColoredTransparency
        = !m_usesOrderIndependentTransparency && hasTransparencyOfKind(Transmitting);
    // The projection is redone only when the number of levels changes. Zero levels keeps the
    // previous result.
    if (settings.shLevels > 0 && settings.shLevels != m_shLevels) {
        log(base::logging::Severity::debug, L"Computing SH projection of environment...");
        projectEnvironmentSH(settings.shLevels);
        m_shLevels = settings.shLevels;
    }
    report(progress, 0.1);
    stopWhenCancelled(progress);

    if (settings.environmentLighting) {
        if (settings.numEnvironmentLights != 0)
            log(base::logging::Severity::debug, L"Computing light sources from environment...");
        SubProgress lights(progress, 0.1, 0.2);
        // Negative settings are raised to zero before the conversion, since -1 would become an
        // enormous unsigned count.
        computeLightsFromEnvironment(std::uint64_t(std::max(0, settings.numEnvironmentLights)),
            std::uint64_t(std::max(0, settings.numShadowEnvironmentLights)), lights.get());
    } else {
        removeEnvironmentLights();
    }
    report(progress, 0.2);
    stopWhenCancelled(progress);
    releaseRemovedItems(nullptr);

    const auto& objects = m_objects.getObjects();
    UsedMaterials used;
    {
        // With ambient occlusion every object is two units of work.
        const bool occlusion = ambientOcclusionIsDue(settings);
        SubProgress objectRange(progress, 0.2, 0.5);
        // With 3 objects and occlusion the count is 6: the first loop ends at 3/6 and the second
        // continues from 4/6. The inner maximum keeps the divisor above zero for an empty scene.
        const double count = double(std::max<std::size_t>(objects.size() * (occlusion ? 2 : 1), 1));
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto& object = objects[i];
            log(base::logging::Severity::debug,
                L"Pre-preparing object " + nameAndAddress(object->getName(), object.get()));
            object->prePrepareGL(settings, *this);
            // Read after the object's own pre-preparation, so a material set during that call is
            // included.
            if (object->material) {
                log(base::logging::Severity::debug,
                    L"  Using material "
                        + nameAndAddress(object->material->getName(), object->material.get()));
                used.emplace(object->material.get(), object->material);
            }
            objectRange.set(double(i + 1) / count);
            stopWhenCancelled(progress);
        }
        // A separate loop, so that every object has been pre-prepared before the first occlusion
        // step starts.
        if (occlusion)
            for (std::size_t i = 0; i < objects.size(); ++i) {
                log(base::logging::Severity::debug,
                    L"Pre-preparing ambient occlusion for object " + objects[i]->getName());
                objects[i]->prePrepareAmbientOcclusion(settings, *this, nullptr);
                objectRange.set(double(objects.size() + i + 1) / count);
                stopWhenCancelled(progress);
            }
    }
    report(progress, 0.5);
    // The scene's own materials replace the collected ones, so a material applied to an object but
    // absent from the scene is left out here. prepareGL warns about those.
    if (!onlyUsedMaterials) {
        used.clear();
        for (const auto& material : m_materials.getMaterials())
            used.emplace(material.get(), material);
    }

    // Opens the round of requests before the materials are handed the scene; prepareGL completes
    // it with m_prefilteredMaps->prepareGL.
    m_prefilteredMaps->beginRequests();
    {
        SubProgress materialRange(progress, 0.5, 1.0);
        std::size_t done = 0;
        for (const auto& [address, material] : used) {
            log(base::logging::Severity::debug,
                L"Pre-preparing material " + nameAndAddress(material->getName(), address));
            material->prePrepareGL(settings, *this);
            materialRange.set(double(++done) / double(used.size()));
            stopWhenCancelled(progress);
        }
    }

    // A new selection object is made on every call, so its outline material has to be prepared
    // again. The flag set below carries that over to prepareGL, which clears it.
    if (settings.silhouetteSelection)
        m_selection = std::make_shared<SilhouetteAdjacencySelectionRendering>();
    else
        m_selection = std::make_shared<WireframeSelectionRendering>();
    if (Material* outline = m_selection->getOutlineMaterial()) {
        outline->prePrepareGL(settings, *this);
        outline->needsPreparation = true;
    }
    log(base::logging::Severity::debug, L"Selection rendering needs reset = 1");

    // Created on the first call with objects present and reused afterwards.
    if (!objects.empty()) {
        if (!m_defaultMaterial)
            m_defaultMaterial = DiffuseMaterial::create();
        m_defaultMaterial->prePrepareGL(settings, *this);
    }
    report(progress, 1.0);
}

// Objects that fail are skipped, so the remaining ones can still be drawn. With
// releaseUnusedMaterials, materials no prepared object uses give up textures; with
// onlyUsedMaterials, they are not prepared either.
void Scene::prepareGL(const RenderSettings& settings, utils::ProgressListener* progress,
    bool releaseUnusedMaterials, bool onlyUsedMaterials)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const FlagGuard busy(m_busy);
    log(base::logging::Severity::debug, L"prepareGL:");
    try {
        // Before the materials build their programs, which are made for
        // this count, as are the frame's targets.
        m_effectiveMultisamples = getSupportedNumMultisamples(m_requestedMultisamples);
        m_sceneEnvironment->releaseQueuedTextures();
        assignShadowMaps(settings);
        assembleLightingCode(settings);
        const bool hasPicture = m_sceneEnvironment->getMap().getLatLong().getElementCount() != 0;
        // The cube map is built only when none exists yet, so later preparations reuse it.
        if (settings.environmentLighting && hasPicture && !m_environmentTexture)
            makeEnvironmentCubeMap();
        report(progress, 0.4);
        releaseRemovedItems(nullptr);

        const auto& objects = m_objects.getObjects();
        UsedMaterials used;
        std::size_t prepared = 0;
        for (const auto& object : objects) {
            // Outside the inner try, or a cancellation would be logged as a failed object and the
            // loop would go on.
            stopWhenCancelled(progress);
            log(base::logging::Severity::debug, L"Preparing object " + object->getName());
            try {
                object->prepareGL(settings, *this);
            } catch (const std::exception& error) {
                log(base::logging::Severity::error,
                    L"Failed to prepare object " + object->getName() + L": " + widen(error.what()));
                continue;
            }
            // Reached only by objects that succeeded. The material of a failed object counts as
            // unused unless another object has it too.
            ++prepared;
            if (object->material)
                used.emplace(object->material.get(), object->material);
        }
        // If nothing could be prepared there is no point in going on. A partial failure is
        // reported near the end instead, and an empty scene is no error.
        if (prepared == 0 && !objects.empty())
            throw ov::ErrorOf<std::runtime_error>(
                "Error: The given scene objects cannot be rendered");
        report(progress, 0.7);

        if (releaseUnusedMaterials) {
            // Asked once before the loop, because the test makes a large allocation.
            const bool memoryLow = isMemoryLow();
            for (const auto& material : m_materials.getMaterials())
                if (used.count(material.get()) == 0)
                    material->releaseTextures(memoryLow);
        }
        // Starts with the used materials and loses each one the scene prepares. If objects use A
        // and B and the scene holds B and C, B is struck off and A remains for the warning below.
        UsedMaterials unprepared = used;
        for (const auto& material : m_materials.getMaterials()) {
            if (onlyUsedMaterials && used.count(material.get()) == 0)
                continue;
            stopWhenCancelled(progress);
            log(base::logging::Severity::debug,
                L"Preparing material " + nameAndAddress(material->getName(), material.get()));
            material->prepareGL(settings, *this);
            unprepared.erase(material.get());
        }
        if (ambientOcclusionIsDue(settings)) {
            for (const auto& object : objects) {
                stopWhenCancelled(progress);
                // The old result is released before the new one is made, so each object starts
                // afresh.
                object->releaseAmbientOcclusion();
                object->prepareAmbientOcclusion(settings, *this, nullptr);
            }
            // Cleared after the last object, so a cancellation part-way leaves the flag as it was.
            m_ambientOcclusionDirty = false;
        } else if (settings.ambientOcclusionResolution == 0) {
            // Switching it on later computes it again.
            m_ambientOcclusionDirty = true;
        }
        report(progress, 1.0);
        for (const auto& [address, material] : unprepared)
            log(base::logging::Severity::warning,
                L"Material " + material->getName()
                    + L" was applied to an object, but is not contained in the scene. It will not "
                      L"be prepared properly, strange errors might occur!");

        // There is no selection object until prePrepareGL has run. The flag limits the outline to
        // one preparation per new selection object.
        if (Material* outline = m_selection ? m_selection->getOutlineMaterial() : nullptr)
            if (outline->needsPreparation) {
                outline->prepareGL(settings, *this);
                outline->needsPreparation = false;
            }
        if (m_defaultMaterial)
            m_defaultMaterial->prepareGL(settings, *this);

        m_prefilteredMaps->prepareGL(settings.environmentLighting);
        // The background needs a picture, environment lighting and its own setting; if one is
        // missing it is not drawn.
        m_drawEnvironmentBackground
            = hasPicture && settings.environmentLighting && settings.showEnvironmentBackground;
        m_backgroundColorMatrix = getLightToRenderSpaceMatrix(settings);
        m_preparedSettings = settings;
        // Thrown once the usable objects, materials and settings are in place. The environment
        // sphere is skipped, and m_needsPreparation is not cleared, so an outstanding request for
        // preparation stays.
        if (prepared < objects.size())
            throw PreparedWithErrors("Some scene objects cannot be rendered");
        prepareEnvironmentSphere(settings);
        m_needsPreparation = false;
        m_glPrepared = true;
    } catch (const std::exception& error) {
        log(base::logging::Severity::error,
            L"Exception in Scene::prepareGL(): " + widen(error.what()));
        // Rethrows the original exception with its type intact, so a caller can tell
        // PreparedWithErrors from other failures.
        throw;
    }
}

} // namespace MIRAVEL::mview
