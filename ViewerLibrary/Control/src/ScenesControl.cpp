/*
 * Gives callers one place to load and save scenes, objects, materials, environments and
 * screenshots. Each call wraps its arguments and the signals it reports on in a controller and
 * hands that to the control thread, so results arrive through ScenesControlSignals and not as
 * return values. The signals are held by shared pointer, because a controller may still use them
 * after this object is gone. For that reason stop() and the destructor both cut off the receivers
 * first.
 */
#include <ViewerLibrary/Control/ScenesControl.h>

#include <ViewerLibrary/Control/Controllers/LoadEnvironmentMapController.h>
#include <ViewerLibrary/Control/Controllers/LoadEnvironmentObjectsController.h>
#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/LoadObjectsController.h>
#include <ViewerLibrary/Control/Controllers/LoadSceneDataController.h>
#include <ViewerLibrary/Control/Controllers/SaveSceneDataController.h>
#include <ViewerLibrary/Control/Controllers/SaveScreenshotController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>

#include <QMetaType>

#include <mutex>

namespace Libraries::ViewerLibrary::Control {

// A signal added to the struct needs a line here too, otherwise its receivers could still be
// called after stop() or during destruction.
void ScenesControlSignals::disconnectAll()
{
    sceneDataLoaded.disconnect_all_slots();
    sceneDataSaved.disconnect_all_slots();
    environmentMapLoaded.disconnect_all_slots();
    environmentObjectsLoaded.disconnect_all_slots();
    objectsLoaded.disconnect_all_slots();
    objectQuestionOccurred.disconnect_all_slots();
    materialDataLoaded.disconnect_all_slots();
    loadStatusChanged.disconnect_all_slots();
    saveStatusChanged.disconnect_all_slots();
    errorOccurred.disconnect_all_slots();
}

ScenesControl::ScenesControl()
    : ScenesControl(Controllers::MaterialDataLoading {})
{
}

ScenesControl::ScenesControl(const Controllers::MaterialDataLoading& materialDataLoading)
    : ScenesControl(materialDataLoading, Controllers::SceneThumbnailing {})
{
}

// The other constructors end up here with default settings. An empty emitter material maker is
// replaced by the diffuse one.
ScenesControl::ScenesControl(const Controllers::MaterialDataLoading& materialDataLoading,
    const Controllers::SceneThumbnailing& thumbnailing,
    const Controllers::EmitterMaterialMaker& emitterMaterialMaker)
    : m_signals(std::make_shared<ScenesControlSignals>())
    , m_materialDataLoading(std::make_unique<Controllers::MaterialDataLoading>(materialDataLoading))
    , m_thumbnailing(std::make_unique<Controllers::SceneThumbnailing>(thumbnailing))
    , m_emitterMaterialMaker(
          emitterMaterialMaker ? emitterMaterialMaker : Controllers::diffuseEmitterMaterialMaker())
    , m_controlThread("ScenesControlThread")
{
    // Done in the constructor, before a controller can be added, because Qt must know these types
    // before it can queue them between threads.
    registerScenesControlMetaTypes();
    Libraries::Materials::Descriptor::registerDescriptorMetaTypes();
    // The slot holds the signals, not the facade: the worker may report
    // after the facade is gone.
    m_controlThread.errorOccurred().connect(
        [shared = m_signals](const auto& message) { shared->errorOccurred(message); });
}

// Members are destroyed after this body, so the receivers are already cut off when the control
// thread goes.
ScenesControl::~ScenesControl()
{
    // Before the thread stops: a controller it gives up on must not call
    // into receivers that are about to go.
    m_signals->disconnectAll();
}

// Passing false keeps the display name that comes with the file; the empty text is then ignored.
void ScenesControl::loadSceneData(const boost::filesystem::path& path,
    const Libraries::Scenes::Descriptor::SceneSyncParameters& options)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadSceneDataController>(path,
        false, std::wstring(), options, share(m_signals->sceneDataLoaded),
        share(m_signals->loadStatusChanged), *m_thumbnailing));
}

// The name is applied even when it is empty, and the loaded descriptor then arrives without an
// origin.
void ScenesControl::loadSceneData(const boost::filesystem::path& path, const std::wstring& name,
    const Libraries::Scenes::Descriptor::SceneSyncParameters& options)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadSceneDataController>(path, true,
        name, options, share(m_signals->sceneDataLoaded), share(m_signals->loadStatusChanged),
        *m_thumbnailing));
}

// The job holds the caller's descriptor and not a copy of it. Changes made before the job has run
// can end up in the file, so leave the descriptor alone until sceneDataSaved arrives.
void ScenesControl::saveSceneData(
    const Libraries::Scenes::Descriptor::SceneDataDescriptorPtr& descriptor,
    const boost::filesystem::path& path,
    const Libraries::Scenes::Descriptor::SceneSyncParameters& options)
{
    m_controlThread.addController(std::make_shared<Controllers::SaveSceneDataController>(descriptor,
        path, options, share(m_signals->sceneDataSaved), share(m_signals->saveStatusChanged)));
}

void ScenesControl::loadEnvironmentMap(const boost::filesystem::path& path)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadEnvironmentMapController>(
        path, share(m_signals->environmentMapLoaded), share(m_signals->loadStatusChanged)));
}

void ScenesControl::loadEnvironmentObjects(const std::wstring& path)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadEnvironmentObjectsController>(
        path, share(m_signals->environmentObjectsLoaded), share(m_signals->loadStatusChanged),
        m_emitterMaterialMaker));
}

// The request must not be null, as the controller reads it without a test. Questions are raised
// while the controller runs and answered in the message itself, so a receiver living in another
// thread needs a blocking connection. The batch clock comes from the material loading settings, so
// replacing it there affects object loading too.
void ScenesControl::loadObjects(const Data::SceneRequestPtr& request)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadObjectsController>(request,
        share(m_signals->objectsLoaded), share(m_signals->loadStatusChanged),
        share(m_signals->objectQuestionOccurred), share(m_signals->errorOccurred), *m_thumbnailing,
        m_materialDataLoading->clock));
}

// Takes the complete loading settings, where loadObjects() needs only their clock.
void ScenesControl::loadMaterialData(const Data::SceneRequestPtr& request)
{
    m_controlThread.addController(std::make_shared<Controllers::LoadMaterialDataController>(request,
        share(m_signals->materialDataLoaded), share(m_signals->loadStatusChanged),
        share(m_signals->errorOccurred), *m_materialDataLoading));
}

// Shares saveStatusChanged with saveSceneData(), so receivers have to look at the kind in the
// status to tell the two jobs apart.
void ScenesControl::saveScreenshot(
    std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path)
{
    m_controlThread.addController(std::make_shared<Controllers::SaveScreenshotController>(
        std::move(image), path, share(m_signals->saveStatusChanged)));
}

// Disconnecting first means that a controller still running while the thread stops emits to
// nobody. Nothing connects the receivers again, so they stay cut off afterwards.
void ScenesControl::stop()
{
    m_signals->disconnectAll();
    m_controlThread.stop();
}

void registerScenesControlMetaTypes()
{
    // Several controls may be created, even from different threads. The flag lets one caller
    // register the types, while others arriving meanwhile wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] {
        // The full name is given because Qt looks up the argument types of queued connections by
        // their text, which must match the spelling in the signal's signature.
        qRegisterMetaType<Data::SceneStatusPtr>(
            "Libraries::ViewerLibrary::Control::Data::SceneStatusPtr");
        qRegisterMetaType<Data::SceneRequestPtr>(
            "Libraries::ViewerLibrary::Control::Data::SceneRequestPtr");
        qRegisterMetaType<Messages::LoadObjectMessagePtr>(
            "Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr");
    });
}

} // namespace Libraries::ViewerLibrary::Control
