#pragma once

#include <ViewerLibrary/Control/Controllers/EmitterMaterialMaker.h>
#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <Libraries/Control/Base/ControlThread.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace ov {
class ImageBase;
}

namespace Libraries::ViewerLibrary::Control {

namespace Controllers {
struct MaterialDataLoading;
struct SceneThumbnailing;
} // namespace Controllers

/// The one entry through which the scene view-models have scene work done
/// in the background: each request becomes one controller, queued on the
/// control thread "ScenesControlThread" and run there one at a time in the
/// order of the requests. Results, status records and failures leave
/// through the ten signals, emitted on that thread; receivers re-post to
/// the GUI thread. An exception escaping a controller arrives on
/// `errorOccurred` (neither abortable nor suppressible, the controller as
/// its source) and the queue goes on.
///
/// The signals are shared with the queued controllers, so `stop` (and the
/// destructor) can cut every receiver off and give up on a controller that
/// does not end within 5 s: when it ends later it reaches no receiver and
/// nothing freed. Requests and `stop` are called on the GUI thread.
class ScenesControl {
public:
    /// Throws InternalException "Could not set thread priority".
    ScenesControl();
    /// With the material loader and batch clock of the material data jobs
    /// given (tests).
    explicit ScenesControl(const Controllers::MaterialDataLoading& materialDataLoading);
    /// With the thumbnail makers of the scene jobs and the booth objects'
    /// emitter material maker given as well (tests).
    ScenesControl(const Controllers::MaterialDataLoading& materialDataLoading,
        const Controllers::SceneThumbnailing& thumbnailing,
        const Controllers::EmitterMaterialMaker& emitterMaterialMaker = {});
    /// Disconnects every receiver, then stops the thread.
    ~ScenesControl();
    ScenesControl(const ScenesControl&) = delete;
    ScenesControl& operator=(const ScenesControl&) = delete;

    /// Reads a scene file; announced on `sceneDataLoaded`.
    void loadSceneData(const boost::filesystem::path& path,
        const Libraries::Scenes::Descriptor::SceneSyncParameters& options);
    /// The same, the scene then named `name` and without file origin (a new
    /// scene made from a template file).
    void loadSceneData(const boost::filesystem::path& path, const std::wstring& name,
        const Libraries::Scenes::Descriptor::SceneSyncParameters& options);
    /// Writes the descriptor's scene; announced on `sceneDataSaved`.
    void saveSceneData(const Libraries::Scenes::Descriptor::SceneDataDescriptorPtr& descriptor,
        const boost::filesystem::path& path,
        const Libraries::Scenes::Descriptor::SceneSyncParameters& options);
    void loadEnvironmentMap(const boost::filesystem::path& path);
    /// Builds the light-booth objects of the fixed configuration file under
    /// the data root; `path` is kept with the job but not read.
    void loadEnvironmentObjects(const std::wstring& path);
    /// A request of kind 4: the OBJ files of `request->files`.
    void loadObjects(const Data::SceneRequestPtr& request);
    /// A request of kind 5 (material files or material descriptors).
    void loadMaterialData(const Data::SceneRequestPtr& request);
    /// `image`: a float or 8-bit texture, only read while the job runs.
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path);
    /// Disconnects the receivers of all ten signals, empties the queue,
    /// detaches the running controller and waits at most 5 s for it.
    void stop();

    auto& sceneDataLoaded() noexcept { return m_signals->sceneDataLoaded; }
    auto& sceneDataSaved() noexcept { return m_signals->sceneDataSaved; }
    auto& environmentMapLoaded() noexcept { return m_signals->environmentMapLoaded; }
    auto& environmentObjectsLoaded() noexcept { return m_signals->environmentObjectsLoaded; }
    auto& objectsLoaded() noexcept { return m_signals->objectsLoaded; }
    auto& objectQuestionOccurred() noexcept { return m_signals->objectQuestionOccurred; }
    auto& materialDataLoaded() noexcept { return m_signals->materialDataLoaded; }
    auto& loadStatusChanged() noexcept { return m_signals->loadStatusChanged; }
    auto& saveStatusChanged() noexcept { return m_signals->saveStatusChanged; }
    auto& errorOccurred() noexcept { return m_signals->errorOccurred; }

private:
    template <class Signal> std::shared_ptr<Signal> share(Signal& signal) const
    {
        return shareSignal(m_signals, signal);
    }

    ScenesControlSignalsPtr m_signals;
    std::unique_ptr<Controllers::MaterialDataLoading> m_materialDataLoading;
    std::unique_ptr<Controllers::SceneThumbnailing> m_thumbnailing;
    Controllers::EmitterMaterialMaker m_emitterMaterialMaker;
    Libraries::Control::Base::ControlThread m_controlThread;
};

/// Registers "Libraries::ViewerLibrary::Control::Data::SceneStatusPtr",
/// "...::Data::SceneRequestPtr" and "...::Messages::LoadObjectMessagePtr".
/// Safe to call again, from any thread.
void registerScenesControlMetaTypes();

} // namespace Libraries::ViewerLibrary::Control
