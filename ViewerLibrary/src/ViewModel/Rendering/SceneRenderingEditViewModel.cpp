/*
 * Adds loading and editing to the base scene view model. Requests leave through the shared
 * requests object, while results arrive on signals of the scenes control, in that control's
 * thread, and are carried to the GUI thread by name through QMetaObject::invokeMethod. The scene
 * lock is checked twice: a relay waits for the unlock before it posts, and the receiving slot
 * checks again, because the scene can be locked between posting and delivery. Environment maps
 * that arrive at such a moment are dropped, while material results are queued in
 * m_pendingMaterialResults and replayed when the lock state changes.
 */
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>

#include "ListTypeNames.h"

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Monitoring/MetaTypes.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Scene.h>

#include <QMetaObject>

#include <algorithm>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {

// The type names handed to QArgument. invokeMethod finds the slot by the text of its parameter
// types, so a spelling that Qt cannot match to the slot compiles and then fails at run time.
constexpr const char* environmentMapTypeName = "std::shared_ptr<MIRAVEL::mview::TextureMetaData>";
constexpr const char* pathTypeName = "boost::filesystem::path";
constexpr const char* objectMessageTypeName
    = "Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr";
constexpr const char* requestTypeName = "Libraries::ViewerLibrary::Control::Data::SceneRequestPtr";

using Control::Data::SceneRequest;
using Control::Data::SceneRequestPtr;
using Control::Messages::LoadObjectMessagePtr;
using EnvironmentMapPtr = std::shared_ptr<MIRAVEL::mview::TextureMetaData>;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;

} // namespace

// Runs once for each view model constructed; registering a type again under the same name merely
// returns the id it already has.
void registerSceneEditMetaTypes()
{
    registerSceneViewModelMetaTypes();
    qRegisterMetaType<EnvironmentMapPtr>(environmentMapTypeName);
    qRegisterMetaType<boost::filesystem::path>(pathTypeName);
    Libraries::Monitoring::registerMetaTypes();
    // A queued call copies its arguments into an event and needs the registered type to do so.
    // Without the registration Qt prints a warning and does not deliver the call.
    qRegisterMetaType<const void*>("const void*");
    qRegisterMetaType<std::wstring>("std::wstring");
    qRegisterMetaType<lumf::LumfNodeName>("lumf::LumfNodeName");
}

SceneRenderingEditViewModel::SceneRenderingEditViewModel(Control::ScenesControl* scenesControl,
    SceneControlRequests* requests, const Control::Data::SceneConfiguration& configuration)
    : SceneRenderingBaseViewModel(scenesControl, requests, configuration)
{
    // The types come before the relays, since a result may arrive from the control thread as soon
    // as a relay is connected.
    registerSceneEditMetaTypes();
    connectRelays();
    connect(this, &SceneRenderingBaseViewModel::sceneLoaded, this,
        &SceneRenderingEditViewModel::updateMonitoredFolders);
    connect(this, &SceneRenderingBaseViewModel::sceneCleared, this,
        &SceneRenderingEditViewModel::updateMonitoredFolders);
    // The unlock is what brings queued material results back into the scene, so this connection is
    // needed for them to be applied at all.
    connect(this, &SceneRenderingBaseViewModel::sceneLockStateChanged, this,
        &SceneRenderingEditViewModel::onSceneLockStateChanged);
    connectMonitorRelays();
    // The remembered target belongs to the object list as it was. Loading, clearing, adding and
    // removing all change that list, so each of them drops it.
    const auto forgetTarget = [this] { m_lastTargetObject.reset(); };
    connect(this, &SceneRenderingBaseViewModel::sceneLoaded, this, forgetTarget);
    connect(this, &SceneRenderingBaseViewModel::sceneCleared, this, forgetTarget);
    connect(this, &SceneRenderingEditViewModel::objectsAdded, this, forgetTarget);
    connect(this, &SceneRenderingEditViewModel::objectsRemoved, this, forgetTarget);
}

SceneRenderingEditViewModel::~SceneRenderingEditViewModel()
{
    // The relays capture this and invoke slots of this class by name, so they are shut down here,
    // while this part of the object still exists. By the time the base destructor runs, it is
    // already gone.
    stopRelays();
    m_connections.clear();
}

// Connects one relay for each kind of result. Each lambda passes through guardRelay before it is
// connected, and the connections are kept in m_connections until the destructor clears them.
void SceneRenderingEditViewModel::connectRelays()
{
    auto* control = scenesControl();
    // Without a control there is nothing to listen to; the view model then works without relays.
    if (!control)
        return;
    // Control-thread receivers: results that change the scene wait for the
    // unlock before they are posted; the object question blocks until the
    // GUI thread has answered it. Once closing has begun, neither waits.
    m_connections.emplace_back(control->environmentMapLoaded().connect(
        guardRelay([this](const EnvironmentMapPtr& map, const boost::filesystem::path& path) {
            waitWhileSceneLocked();
            // The wait ends either because the scene was unlocked or because closing began, so the
            // two cases have to be told apart before anything is posted to this object.
            if (isClosing())
                return;
            QMetaObject::invokeMethod(this, "onEnvironmentMapLoadedUI", Qt::QueuedConnection,
                QArgument<EnvironmentMapPtr>(environmentMapTypeName, map),
                QArgument<boost::filesystem::path>(pathTypeName, path));
        })));
    m_connections.emplace_back(control->objectsLoaded().connect(
        guardRelay([this](const SceneObjectDescriptorListPtr& objects, bool continued,
                       bool completed, const SceneRequestPtr& request) {
            waitWhileSceneLocked();
            if (isClosing())
                return;
            // QArgument holds just a reference to its value. The queued call copies the shared
            // pointers while posting, so the list and the request outlive this lambda.
            QMetaObject::invokeMethod(this, "onObjectsLoadedUI", Qt::QueuedConnection,
                QArgument<SceneObjectDescriptorListPtr>(objectListTypeName, objects),
                QArgument<bool>("bool", continued), QArgument<bool>("bool", completed),
                QArgument<SceneRequestPtr>(requestTypeName, request));
        })));
    m_connections.emplace_back(control->objectQuestionOccurred().connect(
        guardRelay([this](const LoadObjectMessagePtr& message) {
            // Unanswered because closing began: the load is given up.
            const bool answered = closingGate().callAndWait(this, [this, message] {
                // Direct, because callAndWait already runs this on the GUI thread. A queued call
                // would return at once and release the waiting thread before the question had been
                // answered.
                QMetaObject::invokeMethod(this, "onObjectQuestionOccurredUI", Qt::DirectConnection,
                    QArgument<LoadObjectMessagePtr>(objectMessageTypeName, message));
            });
            // The message is shared with the sender of the signal, which can therefore see the
            // flag once this relay returns.
            if (!answered)
                message->cancel = true;
        })));
    m_connections.emplace_back(control->materialDataLoaded().connect(
        guardRelay([this](const MaterialDescriptorListPtr& materials, int firstIndex,
                       const SceneRequestPtr& request) {
            waitWhileSceneLocked();
            if (isClosing())
                return;
            QMetaObject::invokeMethod(this, "onMaterialDataLoadedUI", Qt::QueuedConnection,
                QArgument<MaterialDescriptorListPtr>(materialListTypeName, materials),
                QArgument<int>("int", firstIndex),
                QArgument<SceneRequestPtr>(requestTypeName, request));
        })));
}

// --- requests ----------------------------------------------------------------

void SceneRenderingEditViewModel::loadFiles(const PathListPtr& files,
    std::optional<int> targetIndex, MIRAVEL::mview::SceneObject* targetObject, bool assignToObject)
{
    // The kind is what onMaterialDataLoadedUI tests before it adds anything, so a result whose
    // request has another kind is ignored there.
    auto request = std::make_shared<SceneRequest>(SceneRequest::Materials, files);
    // The target travels inside the request and is read again when the results arrive, so several
    // loads can run without sharing a target in this object.
    request->targetIndex = targetIndex;
    request->targetObject = targetObject;
    request->assignToObject = assignToObject;
    if (requests())
        requests()->loadMaterialData(request);
}

void SceneRenderingEditViewModel::loadObjectFiles(
    const PathListPtr& files, int row, bool skipThumbnails)
{
    // An object load is refused up front when the scene cannot be edited, whereas loadFiles sends
    // its request regardless and leaves the check to the arrival of the results.
    if (!isSceneEditable())
        return;
    auto request = std::make_shared<SceneRequest>(SceneRequest::ObjectFiles, files);
    request->targetIndex = row;
    request->skipThumbnails = skipThumbnails;
    if (requests())
        requests()->loadObjects(request);
}

void SceneRenderingEditViewModel::loadEnvironmentMap(const boost::filesystem::path& path)
{
    // Checked here and once more in onEnvironmentMapLoadedUI, since the scene can become locked or
    // go away while the file is loading.
    if (!isSceneEditable())
        return;
    if (requests())
        requests()->loadEnvironmentMap(path);
}

// --- results -----------------------------------------------------------------

void SceneRenderingEditViewModel::onMaterialDataLoadedUI(MaterialDescriptorListPtr loadedMaterials,
    int loadedMaterialsIndex, SceneRequestPtr loadRequest)
{
    // The scene may have been cleared since the load began; its late results then have nowhere to
    // go.
    if (!hasScene())
        return;
    if (!isSceneLocked()) {
        if (loadRequest && loadRequest->kind == SceneRequest::Materials)
            addLoadedMaterials(loadedMaterials, loadedMaterialsIndex, loadRequest);
        return;
    }
    // Reached while the scene is locked. The kind of the request is not checked yet, as the replay
    // comes through this method again and filters there. The braces follow the field order
    // request, index, materials.
    if (loadedMaterials)
        m_pendingMaterialResults.push_back(
            { std::move(loadRequest), loadedMaterialsIndex, std::move(loadedMaterials) });
}

void SceneRenderingEditViewModel::onSceneLockStateChanged()
{
    // The signal comes for locking as well as unlocking, and only the latter has something to
    // replay.
    if (isSceneLocked() || m_pendingMaterialResults.empty())
        return;
    // A replayed entry that meets a locked scene again goes back into the
    // emptied queue.
    const std::vector<PendingMaterialResult> pending = std::exchange(m_pendingMaterialResults, {});
    // Replayed in order of arrival. If three results wait and adding the first one locks the scene
    // again, the second and third go back into the member queue in the same order and wait for the
    // next unlock. Looping over the member itself would append to the vector being walked.
    for (const PendingMaterialResult& result : pending)
        onMaterialDataLoadedUI(result.loadedMaterials, result.loadedMaterialsIndex, result.request);
}

void SceneRenderingEditViewModel::onEnvironmentMapLoadedUI(
    EnvironmentMapPtr environmentMap, boost::filesystem::path path)
{
    if (!environmentMap || !isSceneEditable())
        return;
    getSceneWithoutContext()->setEnvironmentMap(*environmentMap, path.string());
    // Marked as modified before the signal, so that its receivers already find the changed state.
    setSceneModified();
    Q_EMIT environmentMapUpdated();
}

void SceneRenderingEditViewModel::onObjectQuestionOccurredUI(LoadObjectMessagePtr objectMessage)
{
    // The control thread is blocked until this emit returns. A receiver therefore has to write its
    // answer into the message during the call, which a queued connection would not do in time.
    Q_EMIT objectQuestionOccurred(std::move(objectMessage));
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
