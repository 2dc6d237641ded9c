/*
 * Keeps one scene for a rendering view and takes it through opening, saving and closing, together
 * with its environment objects and render options. Work is handed to m_requests; the results come
 * back as signals of the scenes control on its thread, and guarded relays queue them to the slots
 * ending in UI, which change the state on the GUI thread. A save locks the scene until its result
 * arrives, and a load result finishing meanwhile waits in its relay. The lock and closing flags
 * are shared between the threads and guarded by m_lockMutex. On destruction the relays must have
 * ended before the scene is released.
 */
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <Libraries/Basics/DataPaths.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>

#include "ListTypeNames.h"
#include "RendererMaterial.h"

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <QMetaObject>
#include <QOpenGLContext>

#include <algorithm>
#include <cstdio>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

// Qt compares these strings with the parameter types the slots declare. If a type moves to another
// namespace, the string has to follow, or the queued call fails while the program runs, not when
// it is compiled.
constexpr const char* environmentObjectListTypeName
    = "Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorListPtr";
constexpr const char* sceneDataTypeName = "Libraries::Scenes::Descriptor::SceneDataDescriptorPtr";
constexpr const char* sceneStatusTypeName
    = "Libraries::ViewerLibrary::Control::Data::SceneStatusPtr";

// Names under which the two options are stored; with another name, values saved earlier are no
// longer found.
const QString pseudoSpectralRenderingKey = QStringLiteral("PseudoSpectralRendering");
const QString pseudoSpectralIlluminantKey = QStringLiteral("PseudoSpectralIlluminant");

using Control::Data::SceneStatusPtr;
using Control::Environments::EnvironmentObjectDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;

/// The stored name, or D65 when it names none of the known illuminants.
lumf::resource::Illuminant illuminantFromName(const QString& name)
{
    // An empty name leaves the default-constructed value, which then passes through the same check
    // as an unknown name.
    lumf::resource::Illuminant illuminant;
    if (!name.isEmpty())
        illuminant = lumf::resource::Illuminant(name.toStdWString());
    if (!illuminant.isKnownValue())
        illuminant = lumf::resource::Illuminant(lumf::resource::Illuminant::D65);
    return illuminant;
}

void writeLine(const char* line)
{
    // Flushed at once, because waitWhileSceneLocked blocks right after its first line and buffered
    // text might not appear until much later.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A linear search with ==; for shared pointers that means the same object, not equal content.
template <class Item> bool contains(const std::vector<Item>& items, const Item& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// Has to run before the first queued call that carries one of these types, so the constructor
// calls it first. Registering a type again under the same name does no harm, so each view-model
// can do it.
void registerSceneViewModelMetaTypes()
{
    qRegisterMetaType<EnvironmentObjectDescriptorListPtr>(environmentObjectListTypeName);
    qRegisterMetaType<SceneDataDescriptorPtr>(sceneDataTypeName);
    Libraries::Scenes::Descriptor::registerSceneObjectMetaTypes();
    Libraries::Materials::Descriptor::registerDescriptorMetaTypes();
    Control::registerScenesControlMetaTypes();
}

// The control and the requests are plain pointers that are not owned here; either may be null, and
// the code using them tests for that.
SceneRenderingBaseViewModel::SceneRenderingBaseViewModel(Control::ScenesControl* scenesControl,
    SceneControlRequests* requests, const Control::Data::SceneConfiguration& configuration)
    : Basics::ToneMappingSettingsModel(configuration.settingsGroup)
    , m_scenesControl(scenesControl)
    , m_requests(requests)
    , m_objectList(std::make_unique<Libraries::Scenes::ObjectLists::SceneObjectList>())
    , m_slotMaterials(std::make_unique<Libraries::Materials::MaterialLists::MaterialList>())
    , m_configuration(configuration)
    , m_closingGate(std::make_unique<Basics::ClosingGate>())
{
    registerSceneViewModelMetaTypes();
    connect(m_objectList.get(),
        &Libraries::Scenes::ObjectLists::SceneObjectList::selectedObjectsChanged, this,
        &SceneRenderingBaseViewModel::onObjectsListSelectionChanged);
    m_pseudoSpectralRendering = settings().value(pseudoSpectralRenderingKey, false).toBool();
    m_cieIlluminant = illuminantFromName(settings().value(pseudoSpectralIlluminantKey).toString());
    // Last, because results can arrive as soon as the connections exist, and the members they need
    // are set up by then.
    connectToScenesControl();
}

// The order matters. Relays still running use this object, so they are ended first; then the
// connections go. The context is asked for before the scene is released, since that may free GL
// objects. The signal still reaches its receivers, as QObject cuts the connections later, in its
// own destructor.
SceneRenderingBaseViewModel::~SceneRenderingBaseViewModel()
{
    stopRelays();
    m_connections.clear();
    runContextCheck();
    m_sceneData.reset();
    m_glContext = nullptr;
}

void SceneRenderingBaseViewModel::connectToScenesControl()
{
    if (!m_scenesControl)
        return;
    // The receivers run on the control thread: they only pass the results
    // on to the GUI thread, by slot name. Guarded, since a call already
    // under way outlasts the cut of its connection.
    m_connections.emplace_back(m_scenesControl->environmentObjectsLoaded().connect(
        guardRelay([this](const EnvironmentObjectDescriptorListPtr& list) {
            QMetaObject::invokeMethod(this, "onEnvironmentObjectsLoadedUI", Qt::QueuedConnection,
                QArgument<EnvironmentObjectDescriptorListPtr>(environmentObjectListTypeName, list));
        })));
    m_connections.emplace_back(m_scenesControl->sceneDataLoaded().connect(guardRelay(
        [this](const SceneDataDescriptorPtr& scene, const SceneObjectDescriptorListPtr& objects,
            const MaterialDescriptorListPtr& materials) {
            // Holds back the control thread while a save is under way. Without the wait,
            // onSceneDataLoadedUI would find the scene locked and drop the loaded scene.
            waitWhileSceneLocked();
            // The wait also ends when the view-model is closing, with the scene perhaps still
            // locked, so nothing may be posted then.
            if (isClosing())
                return;
            QMetaObject::invokeMethod(this, "onSceneDataLoadedUI", Qt::QueuedConnection,
                QArgument<SceneDataDescriptorPtr>(sceneDataTypeName, scene),
                QArgument<SceneObjectDescriptorListPtr>(objectListTypeName, objects),
                QArgument<MaterialDescriptorListPtr>(materialListTypeName, materials));
        })));
    // Must not wait for the unlock as the load relay does: the slot it posts to is the one that
    // unlocks, so both sides would wait for ever.
    m_connections.emplace_back(m_scenesControl->sceneDataSaved().connect(
        guardRelay([this](const SceneDataDescriptorPtr& scene, bool success) {
            QMetaObject::invokeMethod(this, "onSceneDataSavedUI", Qt::QueuedConnection,
                QArgument<SceneDataDescriptorPtr>(sceneDataTypeName, scene),
                QArgument<bool>("bool", success));
        })));
    m_connections.emplace_back(m_scenesControl->loadStatusChanged().connect(
        guardRelay([this](const SceneStatusPtr& status) {
            QMetaObject::invokeMethod(this, "onLoadStatusChangedUI", Qt::QueuedConnection,
                QArgument<SceneStatusPtr>(sceneStatusTypeName, status));
        })));
    m_connections.emplace_back(m_scenesControl->saveStatusChanged().connect(
        guardRelay([this](const SceneStatusPtr& status) {
            QMetaObject::invokeMethod(this, "onSaveStatusChangedUI", Qt::QueuedConnection,
                QArgument<SceneStatusPtr>(sceneStatusTypeName, status));
        })));
}

// --- scene access ------------------------------------------------------------

void SceneRenderingBaseViewModel::runContextCheck()
{
    // The renderer scene's GL objects belong to the context it arrived in.
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    // Stays silent when no context is current or none was remembered. Callers go on right after
    // the signal, so a receiver has to switch the context within the call, through a direct
    // connection.
    if (m_glContext && current && current != m_glContext)
        Q_EMIT contextRequested();
}

// For callers that may touch GL objects: the right context is asked for before the scene is handed
// out. Without scene data it returns null and asks for nothing.
std::shared_ptr<MIRAVEL::mview::Scene> SceneRenderingBaseViewModel::getScene()
{
    if (!m_sceneData)
        return nullptr;
    runContextCheck();
    return m_sceneData->getScene();
}

SceneDataDescriptorPtr SceneRenderingBaseViewModel::getSceneData()
{
    runContextCheck();
    return m_sceneData;
}

// Leaves out the context check, so it emits nothing and can serve const methods such as
// usesTessellation.
std::shared_ptr<MIRAVEL::mview::Scene> SceneRenderingBaseViewModel::getSceneWithoutContext() const
{
    return m_sceneData ? m_sceneData->getScene() : nullptr;
}

// Scene data without a renderer scene in it counts as no scene.
bool SceneRenderingBaseViewModel::hasScene() const
{
    return m_sceneData && m_sceneData->getScene();
}

// --- scene life --------------------------------------------------------------

void SceneRenderingBaseViewModel::requestEnvironmentObjectsOnce()
{
    if (m_environmentObjectsRequested)
        return;
    if (!m_configuration.environmentObjectsPath.empty() && m_requests)
        m_requests->loadEnvironmentObjects(m_configuration.environmentObjectsPath);
    // Set even if there was no path or nobody to ask, so the request is considered once and not
    // repeated with each scene opened.
    m_environmentObjectsRequested = true;
}

// The old scene is already closed when the load is requested, so a load that brings no result
// leaves the view empty.
void SceneRenderingBaseViewModel::openScene(const boost::filesystem::path& path)
{
    // Asked for ahead of the scene, since onSceneDataLoadedUI adds just those environment objects
    // that have arrived by then.
    requestEnvironmentObjectsOnce();
    if (isSceneLocked() || !closeScene())
        return;
    Q_EMIT sceneAboutToBeLoaded();
    if (m_requests)
        m_requests->loadScene(path, m_configuration);
}

void SceneRenderingBaseViewModel::newScene(
    const boost::filesystem::path& templatePath, const std::wstring& displayName)
{
    requestEnvironmentObjectsOnce();
    if (isSceneLocked() || !closeScene())
        return;
    Q_EMIT sceneAboutToBeLoaded();
    if (m_requests)
        m_requests->newScene(templatePath, displayName, m_configuration);
}

// Returns false, with the scene untouched, when the scene is locked or a receiver refuses to lose
// unsaved changes. Callers must not go on to load in that case.
bool SceneRenderingBaseViewModel::closeScene()
{
    if (isSceneLocked())
        return false;
    if (m_sceneData && m_modified) {
        bool abort = false;
        // The answer comes back through the reference, so a receiver has to be connected directly.
        // If nobody answers, abort stays false and the scene is closed.
        Q_EMIT sceneAboutToBeOverwritten(abort);
        if (abort)
            return false;
    }
    // Needed before the reset, which may release the scene's GL objects. Once m_glContext is null,
    // further checks ask for nothing until another scene has arrived.
    runContextCheck();
    m_sceneData.reset();
    m_glContext = nullptr;
    m_objectDescriptors.clear();
    m_objectList->clear();
    m_materialDescriptors.clear();
    m_listedMaterials.clear();
    m_slotMaterials->clear();
    m_modified = false;
    Q_EMIT infoLabelChanged(QString());
    // Sent after all lists are cleared, so that receivers reading back find the empty state.
    Q_EMIT sceneCleared();
    return true;
}

// Starts a save that ends in onSceneDataSavedUI. In between, the scene stays locked and its
// environment objects are out of the renderer's collections.
void SceneRenderingBaseViewModel::saveScene(const boost::filesystem::path& path)
{
    if (isSceneLocked())
        return;
    // Sent while the scene is still unlocked, so that a receiver can put pending changes into it
    // before it is written.
    Q_EMIT sceneAboutToBeSaved();
    {
        const std::lock_guard lock(m_lockMutex);
        m_sceneLocked = true;
    }
    Q_EMIT sceneLockStateChanged();
    // Environment objects belong to every scene, not to its file.
    takeOutEnvironmentObjects();
    if (m_requests)
        m_requests->saveScene(m_sceneData, path, m_configuration);
}

// Works on a finished image, so it needs neither a scene nor the lock and may run during a save.
void SceneRenderingBaseViewModel::saveScreenshot(
    std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path)
{
    if (m_requests)
        m_requests->saveScreenshot(std::move(image), path);
}

void SceneRenderingBaseViewModel::onSceneDataLoadedUI(SceneDataDescriptorPtr scene,
    SceneObjectDescriptorListPtr objects, MaterialDescriptorListPtr materials)
{
    // A result posted before the lock was taken arrives too late to wait.
    if (isSceneLocked())
        return;
    // Asked for without the check in runContextCheck, because the context current after this
    // signal is the one remembered for the new scene two lines below.
    Q_EMIT contextRequested();
    m_sceneData = std::move(scene);
    m_glContext = m_sceneData ? QOpenGLContext::currentContext() : nullptr;
    m_modified = false;
    if (const auto rendererScene = getSceneWithoutContext()) {
        // The user's own cache, not the working folder, which may be
        // read-only or shared.
        rendererScene->setLightCacheFolder(
            Libraries::Basics::getUserDataPath("Cache/Environments"));
        // Each loaded scene gets its own white point light 100 units up the y axis; the current
        // mode is handed over with it.
        auto pointLight = std::make_shared<MIRAVEL::mview::PointLight>();
        pointLight->color = { 1.0f, 1.0f, 1.0f };
        pointLight->position = { 0.0f, 100.0f, 0.0f };
        rendererScene->addLight(pointLight, m_pointLightMode);
    }
    m_objectDescriptors.clear();
    if (m_sceneData && objects)
        m_objectDescriptors = *objects;
    updateObjectList();
    setSceneMaterials(materials);
    // After the lists have been filled anew, because it appends to them: done earlier, its objects
    // would be lost when m_objectDescriptors is assigned.
    addEnvironmentObjects();
    Q_EMIT sceneLoaded();
}

void SceneRenderingBaseViewModel::onSceneDataSavedUI(SceneDataDescriptorPtr, bool success)
{
    // Before the unlock, so that nobody who waits for it sees the scene without its environment
    // objects. Both steps run after a failed save as well.
    putBackEnvironmentObjects();
    setSceneLocked(false);
    if (success) {
        // After a failed save the flag stays set, so closeScene still asks before the changes are
        // lost.
        m_modified = false;
        Q_EMIT sceneSaved();
    }
}

void SceneRenderingBaseViewModel::onLoadStatusChangedUI(SceneStatusPtr status)
{
    Q_EMIT loadStatusChanged(std::move(status));
}

void SceneRenderingBaseViewModel::onSaveStatusChangedUI(SceneStatusPtr status)
{
    Q_EMIT saveStatusChanged(std::move(status));
}

// --- lock --------------------------------------------------------------------

bool SceneRenderingBaseViewModel::isSceneLocked() const
{
    const std::lock_guard lock(m_lockMutex);
    return m_sceneLocked;
}

// The signal is sent after the mutex is released, since receivers may call isSceneLocked, which
// takes the same mutex.
void SceneRenderingBaseViewModel::setSceneLocked(bool locked)
{
    {
        const std::lock_guard lock(m_lockMutex);
        m_sceneLocked = locked;
        if (!locked)
            m_lockCondition.notify_all();
    }
    Q_EMIT sceneLockStateChanged();
}

// Blocks the calling thread until the scene is unlocked or closing begins. It must not be called
// on the GUI thread, where the slot that unlocks has to run.
void SceneRenderingBaseViewModel::waitWhileSceneLocked()
{
    std::unique_lock lock(m_lockMutex);
    // Tested again after each wake-up, as a condition variable can wake without cause and the
    // scene may have been locked anew by then.
    while (m_sceneLocked && !m_closing) {
        writeLine("*** Wait while scene is locked...");
        m_lockCondition.wait(lock);
        writeLine("*** Scene unlocked");
    }
}

void SceneRenderingBaseViewModel::beginClosing()
{
    {
        const std::lock_guard lock(m_lockMutex);
        // Set under the mutex, so that a relay between its test and its wait cannot miss the
        // notification. The flag is needed because the unlocking slot cannot run while stopRelays
        // blocks its thread.
        m_closing = true;
        m_lockCondition.notify_all();
    }
    m_closingGate->close();
}

void SceneRenderingBaseViewModel::stopRelays()
{
    // Wakes the relays waiting for the unlock or for an answer first, so
    // that the wait below ends.
    beginClosing();
    m_relayGuard.closeAndWait();
}

bool SceneRenderingBaseViewModel::isClosing() const
{
    const std::lock_guard lock(m_lockMutex);
    return m_closing;
}

// --- options -----------------------------------------------------------------

void SceneRenderingBaseViewModel::setPointLightMode(bool on)
{
    // Read when the next loaded scene gets its point light; the light of a scene already open is
    // not changed here.
    m_pointLightMode = on;
    Q_EMIT pointLightModeChanged();
}

void SceneRenderingBaseViewModel::setPseudoSpectralRendering(bool on)
{
    m_pseudoSpectralRendering = on;
    // Stored at once, and read back by the constructor of the next view-model with the same
    // settings group.
    settings().setValue(pseudoSpectralRenderingKey, on);
    Q_EMIT pseudoSpectralRenderingChanged();
}

void SceneRenderingBaseViewModel::setCIEIlluminant(const Illuminant& illuminant)
{
    // An unknown value changes neither the member nor the settings and sends no signal, so what is
    // written here is a known illuminant.
    if (!illuminant.isKnownValue())
        return;
    m_cieIlluminant = illuminant;
    settings().setValue(pseudoSpectralIlluminantKey, QString::fromStdWString(illuminant.wstring()));
    Q_EMIT cieIlluminantChanged();
}

void SceneRenderingBaseViewModel::setAntiAliasing(bool on)
{
    // Kept for the life of this object and not written to the settings, unlike the pseudo-spectral
    // options; the same holds for the tessellation quality.
    m_antiAliasing = on;
    Q_EMIT antiAliasingChanged();
}

void SceneRenderingBaseViewModel::setTessellationQuality(int quality)
{
    m_tessellationQuality = quality;
    Q_EMIT tessellationQualityChanged();
}

bool SceneRenderingBaseViewModel::usesTessellation() const
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return false;
    // Held during the walk, because updateSceneObjects empties and refills this collection under
    // the same mutex.
    const std::lock_guard lock(scene->getMutex());
    const auto& objects = scene->getObjects().getObjects();
    return std::any_of(objects.begin(), objects.end(), [](const auto& object) {
        // The cast gives null for an object without a material as well as for other kinds of
        // material; both count as not tessellated.
        const auto* material
            = dynamic_cast<const MIRAVEL::mview::GLSLMaterial*>(object->material.get());
        return material && material->usesTessellation();
    });
}

// Without a scene nothing is sent, so receivers keep the last state they were told.
void SceneRenderingBaseViewModel::updateTessellationEnabled()
{
    if (hasScene())
        Q_EMIT tessellationEnabled(usesTessellation());
}

void SceneRenderingBaseViewModel::setSceneModified()
{
    // Signals just the step from unmodified to modified. Further edits are silent until a save, a
    // load or a close clears the flag.
    if (m_modified)
        return;
    m_modified = true;
    Q_EMIT sceneModified();
}

void SceneRenderingBaseViewModel::updateInfoLabel()
{
    // Without the scene's lock: only this thread changes the objects, and a
    // preparation holding the lock must not stall the user interface.
    const auto scene = getSceneWithoutContext();
    const bool limited = scene && scene->hasTransparencyOfKind(MIRAVEL::mview::Scene::Volumetric);
    Q_EMIT infoLabelChanged(limited
            ? tr("Volumetric materials contained in this scene are rendered in limited quality.")
            : QString());
}

// --- environment objects -----------------------------------------------------

void SceneRenderingBaseViewModel::onEnvironmentObjectsLoadedUI(
    EnvironmentObjectDescriptorListPtr list)
{
    // The list is replaced, not extended, and a null list leaves none. It is just kept here;
    // addEnvironmentObjects puts the objects into a scene when one is loaded.
    m_environmentObjects.clear();
    if (list)
        m_environmentObjects = *list;
}

// Adds objects and materials to the scene and to the descriptor lists alike, so that both sides
// agree. Without a scene nothing happens.
void SceneRenderingBaseViewModel::addEnvironmentObjects()
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    for (const auto& environmentObject : m_environmentObjects) {
        const auto& object = environmentObject->sceneObject;
        if (object && !contains(scene->getObjects().getObjects(), object)) {
            scene->addObject(object);
            m_objectDescriptors.push_back(environmentObject);
        }
    }
    for (const auto& environmentObject : m_environmentObjects) {
        const auto& descriptor = environmentObject->materialDescriptor;
        const auto material = rendererMaterialOf(descriptor);
        // Tests the scene on each turn, so a material shared by two environment objects is added
        // for the first and skipped for the second. Descriptors that yield no renderer material
        // are skipped too.
        if (material && !contains(scene->getMaterials().getMaterials(), material)) {
            scene->addMaterial(material);
            m_materialDescriptors.push_back(descriptor);
        }
    }
    updateInfoLabel();
}

// Removes from the collections directly and leaves the descriptor lists alone, since
// putBackEnvironmentObjects restores the objects as soon as the save is over. Going through the
// scene's removeObject would also affect the selection and release GL objects.
void SceneRenderingBaseViewModel::takeOutEnvironmentObjects()
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    for (const auto& environmentObject : m_environmentObjects) {
        if (environmentObject->sceneObject)
            scene->getObjects().remove(environmentObject->sceneObject);
        const auto& descriptor = environmentObject->materialDescriptor;
        if (const auto material = rendererMaterialOf(descriptor))
            scene->getMaterials().remove(material);
    }
}

// The counterpart of takeOutEnvironmentObjects, again on the collections alone, as the descriptors
// were never removed. Objects and materials already present are skipped, so a second call adds
// nothing twice.
void SceneRenderingBaseViewModel::putBackEnvironmentObjects()
{
    const auto scene = getSceneWithoutContext();
    if (!scene)
        return;
    for (const auto& environmentObject : m_environmentObjects) {
        const auto& object = environmentObject->sceneObject;
        if (object && !contains(scene->getObjects().getObjects(), object))
            scene->getObjects().add(object);
        const auto& descriptor = environmentObject->materialDescriptor;
        const auto material = rendererMaterialOf(descriptor);
        if (material && !contains(scene->getMaterials().getMaterials(), material))
            scene->getMaterials().add(material);
    }
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
